#include "pages/dockroom.h"

#include "pages/consoletextmetrics.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>

#include <algorithm>
#include <climits>

#include "pages/ovpgmdockwidget.h"

namespace {

// The least a dock of a strip shows, in average characters of its font (a
// list's few columns, a form's labels and fields), and the console's
// least width, in characters of its own font.
constexpr int kDockColumns = 24;
// A side dock narrowed to make room for a strip across keeps a list's
// names: this many average characters, or what it needs where that is more.
constexpr int kSideColumns = 30;
constexpr int kConsoleColumns = 40;
constexpr int kDockLines = 4;
constexpr int kConsoleLines = 5;
// The property of the console's text view that gives the width, in pixels,
// of what its view draws left of the text (the prompt's margin).
constexpr char kTextInset[] = "textInset";
// Set on a window while DockRoom::restoreState restores its layout.
constexpr char kRestoring[] = "dockRoomRestoring";
// The central widget's share of the window, where docks took more.
constexpr double kCentralHeightShare = 0.5;
constexpr double kCentralWidthShare = 0.4;

bool isConsole(const QDockWidget* dock) {
    return qobject_cast<const OVPGMDockWidget*>(dock);
}

// Docked in the window and in front of its tab group, if it has one.
bool isShown(QMainWindow* window, QDockWidget* dock) {
    return dock->parentWidget() == window && !dock->isFloating() && dock->isVisible() &&
           !dock->visibleRegion().isEmpty();
}

QList<QDockWidget*> shownDocks(QMainWindow* window, Qt::DockWidgetArea area) {
    QList<QDockWidget*> docks;
    for (QDockWidget* dock :
         window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (isShown(window, dock) && window->dockWidgetArea(dock) == area) docks << dock;
    return docks;
}

QRect rectIn(QMainWindow* window, const QWidget* w) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The console's least size: its lines and columns of text as its view
// draws them (a fixed-pitch font, the one Change Font chose), with what the
// dock and its view draw around the text (the title, the frame, the scroll
// bars, the prompt's margin).
int consoleNeed(const QDockWidget* dock, Qt::Orientation along) {
    const QWidget* holder = dock->widget() ? dock->widget() : dock;
    // The console itself, or the console inside its find drawer: the view
    // that says what it draws left of its text.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(holder);
    if (!view || !view->property(kTextInset).isValid())
        for (const auto* area : holder->findChildren<const QAbstractScrollArea*>())
            if (area->property(kTextInset).isValid()) {
                view = area;
                break;
            }
    if (!view) view = holder->findChild<const QAbstractScrollArea*>();
    const QWidget* content = view ? view : holder;
    const QWidget* text = view ? view->viewport() : content;
    const QFontMetrics metrics = content->fontMetrics();
    // The text's own measures where its view gives them, else the widget's font's.
    const auto* drawnText = dynamic_cast<const ConsoleTextMetrics*>(content);
    const auto drawn = [](int value, int fallback) { return value > 0 ? value : fallback; };
    if (along == Qt::Vertical)
        // The console's component draws a line a pixel higher than the font is.
        return kConsoleLines *
                   drawn(drawnText ? drawnText->textLineHeight() : 0, metrics.height() + 1) +
               dock->height() - text->height();
    return kConsoleColumns * drawn(drawnText ? drawnText->textColumnWidth() : 0,
                                   metrics.horizontalAdvance(QLatin1Char('0'))) +
           dock->width() - text->width() + content->property(kTextInset).toInt();
}

// The least length of the dock along the strip.
int need(const QDockWidget* dock, Qt::Orientation along) {
    const QSize hint = dock->minimumSizeHint();
    if (isConsole(dock))
        return std::max(along == Qt::Vertical ? hint.height() : hint.width(),
                        consoleNeed(dock, along));
    if (along == Qt::Vertical)
        return std::max(hint.height(), kDockLines * dock->fontMetrics().lineSpacing());
    const QWidget* content = dock->widget() ? dock->widget() : dock;
    return std::max(hint.width(), kDockColumns * content->fontMetrics().averageCharWidth());
}

// The docks behind the tabs of the dock's tab group in the window (not the
// dock itself): the window keeps room for each of them, in front or not.
QList<QDockWidget*> tabPartners(QMainWindow* window, QDockWidget* dock) {
    QList<QDockWidget*> partners;
    for (QDockWidget* other : window->tabifiedDockWidgets(dock))
        if (other != dock && other->parentWidget() == window && !other->isFloating() &&
            !other->isHidden())
            partners << other;
    return partners;
}

// What the dock's place in the strip needs: a tab group is as long as its
// longest dock, the ones behind its tabs too.
int placeNeed(QMainWindow* window, QDockWidget* dock, Qt::Orientation along) {
    int most = need(dock, along);
    for (QDockWidget* other : tabPartners(window, dock)) most = std::max(most, need(other, along));
    return most;
}

// The docks of a strip in groups that lie across it (the Error Output above
// the console in the bottom strip is one group), in order along it. A
// group's docks start at one place; a dock wider than its place reaches
// over its neighbours, so its end says nothing.
QList<QList<QDockWidget*>> groups(QMainWindow* window, QList<QDockWidget*> docks,
                                  Qt::Orientation along) {
    const auto start = [&](QDockWidget* d) {
        const QRect r = rectIn(window, d);
        return along == Qt::Horizontal ? r.left() : r.top();
    };
    std::sort(docks.begin(), docks.end(),
              [&](QDockWidget* a, QDockWidget* b) { return start(a) < start(b); });
    constexpr int kSameStart = 2;
    QList<QList<QDockWidget*>> result;
    for (QDockWidget* dock : docks) {
        if (result.isEmpty() || start(dock) > start(result.last().first()) + kSameStart)
            result.append({dock});
        else
            result.last().append(dock);
    }
    return result;
}

void settle() {
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Narrows the docks of the left and right areas, each down to what it needs
// and to no fewer than kSideColumns, by the width given, the left area's
// first; true when they did, false (leaving them as they are) when they
// cannot give that much.
bool narrowSides(QMainWindow* window, int width) {
    QList<QDockWidget*> docks;
    QList<int> widths;
    for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
        const QList<QDockWidget*> shown = shownDocks(window, side);
        if (shown.isEmpty() || width <= 0) continue;
        // The docks of an area (one above another, or behind tabs) are as
        // wide as the area: it narrows to the widest need among them.
        int now = 0;
        int least = 0;
        for (QDockWidget* dock : shown) {
            const QWidget* content = dock->widget() ? dock->widget() : dock;
            now = std::max(now, dock->width());
            least = std::max({least, need(dock, Qt::Horizontal),
                              kSideColumns * content->fontMetrics().averageCharWidth()});
        }
        const int give = std::min(width, now - least);
        if (give <= 0) continue;
        for (QDockWidget* dock : shown) {
            docks << dock;
            widths << now - give;
        }
        width -= give;
    }
    if (docks.isEmpty() || width > 0) return false;
    window->resizeDocks(docks, widths, Qt::Horizontal);
    settle();
    return true;
}

// Each dock of the strip at least as long as it needs: a neighbour gives
// the difference, else the docks of the sides across a bottom or top strip
// give it where they can give all of it.
void widen(QMainWindow* window, Qt::DockWidgetArea area, Qt::Orientation along) {
    const auto length = [along](const QWidget* w) {
        return along == Qt::Horizontal ? w->width() : w->height();
    };
    for (int round = 0; round < 2; ++round) {
        QList<QDockWidget*> docks;
        QList<int> sizes;
        for (QDockWidget* dock : shownDocks(window, area))
            if (length(dock) < need(dock, along)) {
                docks << dock;
                sizes << need(dock, along);
            }
        if (docks.isEmpty()) return;
        if (round == 0) {
            window->resizeDocks(docks, sizes, along);
            settle();
            continue;
        }
        if (along != Qt::Horizontal) return;
        int lack = 0;
        for (int i = 0; i < docks.size(); ++i) lack += sizes.at(i) - length(docks.at(i));
        if (!narrowSides(window, lack)) return;
        window->resizeDocks(docks, sizes, along);
        settle();
    }
}

// What the strip's groups need along it, with the separators between them,
// and the room they have there.
void measureStrip(QMainWindow* window, const QList<QList<QDockWidget*>>& strip,
                  Qt::Orientation along, int& needed, int& room) {
    const int separator =
        window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
    int first = INT_MAX;
    int last = 0;
    needed = separator * (int(strip.size()) - 1);
    for (const QList<QDockWidget*>& group : strip) {
        int most = 0;
        for (QDockWidget* dock : group) {
            const QRect r = rectIn(window, dock);
            first = std::min(first, along == Qt::Horizontal ? r.left() : r.top());
            last = std::max(last, along == Qt::Horizontal ? r.right() + 1 : r.bottom() + 1);
            most = std::max(most, placeNeed(window, dock, along));
        }
        needed += most;
    }
    const int edge = along == Qt::Horizontal ? window->width() : window->height();
    room = strip.isEmpty() ? 0 : std::min(last, edge) - first;
}

// Puts the strip's surplus docks behind tabs until the others fit (where
// only the console's tab strip would take one, a bottom or top strip first
// takes the room that the side docks can give); true when it moved one.
bool fitStrip(QMainWindow* window, Qt::DockWidgetArea area, QDockWidget* shown) {
    const Qt::Orientation along = area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea
                                      ? Qt::Horizontal
                                      : Qt::Vertical;
    const int separator =
        window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
    bool moved = false;
    bool sidesNarrowed = false;
    QDockWidget* const justShown = shown;
    for (int round = 0; round < 8; ++round) {
        const QList<QList<QDockWidget*>> strip = groups(window, shownDocks(window, area), along);
        if (strip.size() < 2) break;
        int needed = 0;
        int room = 0;
        measureStrip(window, strip, along, needed, room);
        if (needed <= room) break;
        const auto withoutConsole = [](const QList<QDockWidget*>& group) {
            return std::none_of(group.begin(), group.end(), isConsole);
        };
        // The dock to move: the one just shown, else the last of the strip
        // outside the console's group.
        QDockWidget* mover = nullptr;
        int moverGroup = -1;
        for (int g = 0; g < strip.size(); ++g)
            if (shown && strip[g].contains(shown) && !isConsole(shown)) {
                mover = shown;
                moverGroup = g;
            }
        for (int g = int(strip.size()) - 1; !mover && g >= 0; --g)
            if (withoutConsole(strip[g])) {
                mover = strip[g].last();
                moverGroup = g;
            }
        if (!mover) break;
        // What the strip needs with the mover in group g, at the length
        // of the group's longest dock.
        const auto groupNeed = [&](const QList<QDockWidget*>& group, const QDockWidget* without) {
            int most = 0;
            for (QDockWidget* dock : group)
                if (dock != without) most = std::max(most, placeNeed(window, dock, along));
            return most;
        };
        const int moverLeft = groupNeed(strip[moverGroup], mover);
        const int neededWithout = needed - groupNeed(strip[moverGroup], nullptr) + moverLeft -
                                  (strip[moverGroup].size() == 1 ? separator : 0);
        const auto neededWith = [&](int g) {
            const int most = groupNeed(strip[g], nullptr);
            return neededWithout - most + std::max(most, placeNeed(window, mover, along));
        };
        // Its tab partner: the widest dock of another group without the
        // console where the strip then fits, else the console's group (a
        // dock beside the console there, else the console itself, or the
        // place below a console alone where the strip is deep enough for
        // both); where neither fits, the one of the two that leaves the
        // strip the shorter.
        QDockWidget* partner = nullptr;
        int partnerNeed = INT_MAX;
        for (int g = 0; g < strip.size(); ++g) {
            if (g == moverGroup || !withoutConsole(strip[g])) continue;
            const int with = neededWith(g);
            const bool fits = with <= room;
            for (QDockWidget* dock : strip[g]) {
                const bool wider = partner && dock->width() * dock->height() >
                                                  partner->width() * partner->height();
                const bool partnerFits = partnerNeed <= room;
                if (!partner || (fits && !partnerFits) ||
                    (fits == partnerFits && (fits ? wider : with < partnerNeed))) {
                    partner = dock;
                    partnerNeed = with;
                }
            }
        }
        // Where no tab strip without the console takes the mover, the side
        // docks give the strip its room if they can give all it lacks.
        if ((!partner || partnerNeed > room) && along == Qt::Horizontal && !sidesNarrowed) {
            sidesNarrowed = true;
            if (narrowSides(window, needed - room)) {
                widen(window, area, along);
                continue;
            }
        }
        int consoleGroup = -1;
        for (int g = 0; g < strip.size(); ++g)
            if (g != moverGroup && !withoutConsole(strip[g])) consoleGroup = g;
        bool below = false;
        if (consoleGroup >= 0 &&
            (!partner || (partnerNeed > room && neededWith(consoleGroup) < partnerNeed))) {
            const QList<QDockWidget*>& group = strip[consoleGroup];
            partner = nullptr;
            for (QDockWidget* dock : group)
                if (!isConsole(dock) && !partner) partner = dock;
            if (!partner) {
                QDockWidget* console = group.first();
                const Qt::Orientation across =
                    along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
                const int deep = across == Qt::Vertical ? console->height() : console->width();
                below = group.size() == 1 &&
                        deep >= need(console, across) + separator + need(mover, across);
                if (!below) partner = console;
            }
        }
        // A mover in front of a tab group takes the docks behind its tabs
        // along: left behind, they would ask for the room it gave up.
        QList<QDockWidget*> moving{mover};
        if (partner) {
            moving << tabPartners(window, mover);
            for (QDockWidget* dock : moving) window->tabifyDockWidget(partner, dock);
        } else if (below) {
            window->splitDockWidget(strip[consoleGroup].first(), mover,
                                    along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
        } else {
            break;
        }
        mover->show();
        settle();
        // The dock just shown comes to front, also when it moves again with
        // its tab group; a surplus dock goes behind the tab that was in
        // front, so that the console stays in front of a tab strip it was in
        // front of.
        if (mover == shown)
            mover->raise();
        else if (justShown && moving.contains(justShown))
            justShown->raise();
        else if (partner)
            partner->raise();
        moved = true;
        // What still does not fit moves from the strip's end, so that the
        // dock just placed stays where it went.
        shown = nullptr;
        settle();
    }
    widen(window, area, along);
    return moved;
}

// The extent of the area's docks across the window.
int depth(QMainWindow* window, const QList<QDockWidget*>& docks, Qt::Orientation across) {
    QRect all;
    for (QDockWidget* dock : docks) all |= rectIn(window, dock);
    return across == Qt::Vertical ? all.height() : all.width();
}

// Shrinks the docks of the two areas across the orientation in proportion,
// each to no less than it needs, until the central widget has its share.
void giveShare(QMainWindow* window, Qt::DockWidgetArea a, Qt::DockWidgetArea b,
               Qt::Orientation across) {
    QWidget* central = window->centralWidget();
    if (!central) return;
    const double share = across == Qt::Vertical ? kCentralHeightShare : kCentralWidthShare;
    const int total = across == Qt::Vertical ? window->height() : window->width();
    const int has = across == Qt::Vertical ? central->height() : central->width();
    // A line's slack both ways, so that a layout given its share once (and
    // stored, and restored a few pixels off) is left as it is.
    const int slack = central->fontMetrics().lineSpacing();
    if (int(share * total) - has <= slack) return;
    const int deficit = int(share * total) - has + slack;
    const QList<QDockWidget*> first = shownDocks(window, a);
    const QList<QDockWidget*> second = shownDocks(window, b);
    const int taken = depth(window, first, across) + depth(window, second, across);
    if (taken <= 0) return;
    const double factor = std::max(0.0, double(taken - deficit) / taken);
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (QDockWidget* dock : first + second) {
        const int now = across == Qt::Vertical ? dock->height() : dock->width();
        // A tab group keeps what its longest dock needs, the ones behind
        // its tabs too: asked for less, the layout takes the rest from the
        // dock beside it.
        const int least = placeNeed(window, dock, across);
        docks << dock;
        sizes << std::max(std::min(now, least), int(now * factor));
    }
    window->resizeDocks(docks, sizes, across);
    settle();
}

// The width the tab bar of the dock's tab group needs to show every title
// whole, with the dock's frame beside the bar (the bar's size hint holds
// each tab at its whole title); 0 for a dock of no tab group.
int wholeTitles(QMainWindow* window, QDockWidget* dock) {
    if (window->tabifiedDockWidgets(dock).isEmpty()) return 0;
    const QRect place = rectIn(window, dock);
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->count() < 2) continue;
        const QRect rect = rectIn(window, bar);
        if (rect.left() > place.right() || rect.right() < place.left()) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == dock->windowTitle())
                return bar->sizeHint().width() + dock->width() - bar->width();
    }
    return 0;
}

// The docks of the left and right areas narrower than they need get that
// width, and a side's tab group the width that shows its titles whole, or
// the width the side had before a dock came in (earlier: the widths of the
// side docks then), as far as the page has the room: the central widget
// keeps its share of the window and the strips across keep what their docks
// need; true when a dock widened.
bool widenSides(QMainWindow* window, const QHash<QDockWidget*, int>& earlier = {}) {
    QList<QDockWidget*> docks;
    QList<int> widths;
    QWidget* central = window->centralWidget();
    int spare = central ? central->width() - int(kCentralWidthShare * window->width() + 0.5) : 0;
    for (Qt::DockWidgetArea across : {Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea}) {
        const QList<QList<QDockWidget*>> strip =
            groups(window, shownDocks(window, across), Qt::Horizontal);
        if (strip.isEmpty()) continue;
        int needed = 0;
        int room = 0;
        measureStrip(window, strip, Qt::Horizontal, needed, room);
        spare = std::min(spare, room - needed);
    }
    for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
        const QList<QDockWidget*> shown = shownDocks(window, side);
        int now = 0;
        int wanted = 0;
        for (QDockWidget* dock : shown) {
            now = std::max(now, dock->width());
            wanted = std::max({wanted, wholeTitles(window, dock), earlier.value(dock, 0)});
        }
        const int more = std::max(0, std::min(wanted - now, spare));
        spare -= more;
        for (QDockWidget* dock : shown) {
            const int width = std::max(need(dock, Qt::Horizontal), more > 0 ? now + more : 0);
            if (dock->width() < width) {
                docks << dock;
                widths << width;
            }
        }
    }
    if (docks.isEmpty()) return false;
    window->resizeDocks(docks, widths, Qt::Horizontal);
    settle();
    return true;
}

// Docks put behind tabs one after another can leave the window a tab bar
// it no longer uses, empty but shown where the bar of a tab strip now is,
// over it: a click on a tab there would reach the empty bar. Such a bar goes
// below the docks and the bars in use.
void lowerEmptyTabBars(QMainWindow* window) {
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->count() == 0 && bar->isVisible()) bar->lower();
}

// The place of the area's docks in the window: their rectangles, with the
// bars of their tab groups (a dock behind a tab counts through its bar).
QRect areaRect(QMainWindow* window, Qt::DockWidgetArea area) {
    QRect all;
    QStringList titles;
    for (QDockWidget* dock :
         window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || dock->isHidden() || window->dockWidgetArea(dock) != area)
            continue;
        titles << dock->windowTitle();
        if (isShown(window, dock)) all |= rectIn(window, dock);
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->count() < 2) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (titles.contains(bar->tabText(i))) {
                all |= rectIn(window, bar);
                break;
            }
    }
    return all;
}

// True when the docks of a side area and those of a strip across reach
// over each other: their least heights together exceed the window's.
bool crowdedAcross(QMainWindow* window, Qt::DockWidgetArea side) {
    const QRect place = areaRect(window, side);
    if (place.isEmpty()) return false;
    for (Qt::DockWidgetArea across : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea})
        if (place.intersects(areaRect(window, across))) return true;
    return false;
}

bool crowdedAcross(QMainWindow* window) {
    return crowdedAcross(window, Qt::LeftDockWidgetArea) ||
           crowdedAcross(window, Qt::RightDockWidgetArea);
}

// A strip across whose docks lie over its own tab bar got less height than
// it needs.
bool overOwnBar(QMainWindow* window, Qt::DockWidgetArea area) {
    const QList<QDockWidget*> docks = shownDocks(window, area);
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->count() < 2) continue;
        for (QDockWidget* dock : docks)
            if (rectIn(window, dock).intersects(rectIn(window, bar))) return true;
    }
    return false;
}

// Each dock of the strips across at least as deep as it needs (the
// console's lines once its font grew): the central widget gives the
// difference, and the other docks give it back to the central widget's
// share later as far as they can.
void deepen(QMainWindow* window) {
    QList<QDockWidget*> docks;
    QList<int> heights;
    for (Qt::DockWidgetArea across : {Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea})
        for (QDockWidget* dock : shownDocks(window, across)) {
            const int least = need(dock, Qt::Vertical);
            if (dock->height() < least) {
                docks << dock;
                heights << least;
            }
        }
    if (docks.isEmpty()) return;
    window->resizeDocks(docks, heights, Qt::Vertical);
    settle();
}

// A dock of the bottom strip left less deep than it needs (the console's
// lines): the central widget's least and the strip above took the rest.
bool shallow(QMainWindow* window) {
    for (QDockWidget* dock : shownDocks(window, Qt::BottomDockWidgetArea))
        if (dock->height() < need(dock, Qt::Vertical)) return true;
    return false;
}

// Where the least heights of a side area's docks and of the strips above
// and below them exceed the window's, the layout draws one over another
// (and over the tab bars between them). The strips across shrink to their
// least first; where that is not enough, the docks of the top strip go
// behind the tabs of the crowded side's longest dock, so that the side
// and the bottom strip have the height between them.
void fitAcross(QMainWindow* window) {
    const auto crowded = [window] {
        return crowdedAcross(window) || overOwnBar(window, Qt::BottomDockWidgetArea) ||
               overOwnBar(window, Qt::TopDockWidgetArea) || shallow(window);
    };
    if (!crowded()) return;
    QList<QDockWidget*> docks;
    QList<int> heights;
    for (Qt::DockWidgetArea across : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea})
        for (QDockWidget* dock : shownDocks(window, across)) {
            docks << dock;
            heights << placeNeed(window, dock, Qt::Vertical);
        }
    if (!docks.isEmpty()) {
        window->resizeDocks(docks, heights, Qt::Vertical);
        settle();
    }
    if (!crowded()) return;
    const QList<QDockWidget*> top = shownDocks(window, Qt::TopDockWidgetArea);
    if (top.isEmpty()) return;
    QDockWidget* partner = nullptr;
    for (Qt::DockWidgetArea side : {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea}) {
        if (partner || !crowdedAcross(window, side)) continue;
        for (QDockWidget* dock : shownDocks(window, side))
            if (!isConsole(dock) && (!partner || dock->height() > partner->height()))
                partner = dock;
    }
    // Neither side reaches over a strip across (the bottom strip lies over
    // its own bar): the longest dock of a side takes them as well.
    for (Qt::DockWidgetArea side : {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea})
        for (QDockWidget* dock : shownDocks(window, side))
            if (!partner && !isConsole(dock)) partner = dock;
    if (!partner) return;
    for (QDockWidget* dock : top) {
        QList<QDockWidget*> moving{dock};
        moving << tabPartners(window, dock);
        for (QDockWidget* d : moving) window->tabifyDockWidget(partner, d);
    }
    settle();
    partner->raise();
    settle();
}

class Watcher : public QObject {
  public:
    using QObject::QObject;

    void watchDocks(QMainWindow* window) {
        for (QDockWidget* dock :
             window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            watchDock(window, dock);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A dock shown on its own while the window is on the screen (its
        // View menu entry, a command that opens it, such as Ctrl+Shift+F)
        // makes room; a dock brought to front of its tab strip is not shown
        // anew, and the docks that come with their window (a mode switch)
        // are shown with it.
        if (auto* dock = qobject_cast<QDockWidget*>(watched)) {
            if (event->type() == QEvent::ShowToParent) {
                auto* window = qobject_cast<QMainWindow*>(dock->parentWidget());
                if (window && window->isVisible() && !dock->isFloating())
                    DockRoom::makeRoom(window, dock);
            }
            return false;
        }
        auto* window = qobject_cast<QMainWindow*>(watched);
        if (!window) return false;
        // A child is added from its constructor, before it is a dock: the
        // window's docks are looked at once the events queued now are done.
        if (event->type() == QEvent::ChildAdded && !pending &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            pending = true;
            QPointer<QMainWindow> w(window);
            QTimer::singleShot(0, this, [this, w] {
                pending = false;
                if (w) watchDocks(w);
            });
        }
        if (event->type() == QEvent::Show) {
            watchDocks(window);
            QPointer<QMainWindow> w(window);
            QTimer::singleShot(0, window, [w] {
                if (w && w->isVisible()) DockRoom::fit(w, nullptr, false);
            });
        }
        return false;
    }

  private:
    bool pending = false;

    void watchDock(QMainWindow*, QDockWidget* dock) {
        if (dock->property("dockRoomWatched").toBool()) return;
        dock->setProperty("dockRoomWatched", true);
        dock->installEventFilter(this);
    }
};

void fitWith(QMainWindow* window, QDockWidget* shown, bool share,
             const QHash<QDockWidget*, int>& earlier);

} // namespace

namespace DockRoom {

void watch(QMainWindow* window) {
    // Animated docks reach their places a while after the layout: the room
    // is measured where they lie once it is done.
    window->setAnimated(false);
    auto* watcher = new Watcher(window);
    window->installEventFilter(watcher);
    watcher->watchDocks(window);
}

SideWidths sideWidths(QMainWindow* window) {
    SideWidths widths;
    if (window)
        for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea})
            for (QDockWidget* dock : shownDocks(window, side)) widths.insert(dock, dock->width());
    return widths;
}

void makeRoom(QMainWindow* window, QDockWidget* shown) {
    // The side docks' widths before the window lays the new dock out: a
    // dock that asks for more than its strip has squeezes them to their
    // least, and once the strip fits they get their widths back (not while
    // a stored layout is being restored: its widths are not yet in place).
    SideWidths earlier;
    if (!window->property(kRestoring).toBool()) earlier = sideWidths(window);
    earlier.remove(shown);
    makeRoom(window, shown, earlier);
}

void makeRoom(QMainWindow* window, QDockWidget* shown, const SideWidths& earlier) {
    QPointer<QMainWindow> w(window);
    QPointer<QDockWidget> d(shown);
    QTimer::singleShot(0, window, [w, d, earlier] {
        if (w && w->isVisible()) fitWith(w, d, true, earlier);
    });
}

void fit(QMainWindow* window, QDockWidget* shown, bool share) {
    fitWith(window, shown, share, {});
}

bool restoreState(QMainWindow* window, const QByteArray& state) {
    window->setProperty(kRestoring, true);
    const bool restored = window->restoreState(state);
    window->setProperty(kRestoring, false);
    return restored;
}

} // namespace DockRoom

namespace {

void fitWith(QMainWindow* window, QDockWidget* shown, bool share,
             const QHash<QDockWidget*, int>& earlier) {
    if (!window || !window->isVisible()) return;
    settle();
    for (Qt::DockWidgetArea area : {Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea,
                                    Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea})
        fitStrip(window, area, shown);
    // A dock wider than the room of its strip (before it went behind a tab)
    // squeezes the side docks: once the strips fit, they get the width
    // they need back, and the strips across fit again in what is left.
    if (widenSides(window, earlier))
        for (Qt::DockWidgetArea area : {Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea})
            fitStrip(window, area, nullptr);
    // A fit that keeps the strips' sizes (a mode switch, a restored layout)
    // leaves their depth as it is.
    if (share) deepen(window);
    fitAcross(window);
    if (share) {
        giveShare(window, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea, Qt::Vertical);
        giveShare(window, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::Horizontal);
    }
    lowerEmptyTabBars(window);
}

} // namespace
