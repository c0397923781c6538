/*
 * Keeps a list of past entries in QSettings and offers it as a completer popup whose rows can be
 * removed with a click. setSettings has to be called before a completer is constructed, because
 * the constructor loads the list and then builds the model and popup. Adding and removing go
 * through the model, which changes its list and writes it back. The delegate paints the icon and
 * records its size, which the view uses to tell a click on the icon from one on the text.
 */
#include "framework/utils/historycompleter.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSettings>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>

#include <cmath>

#include "framework/icons/icon.h"
#include "framework/utils/qtcassert.h"

namespace Utils {

namespace {
// One settings object for all completers, held but not owned here. While it is null, loading,
// adding and removing stop at a softAssert and change nothing.
QSettings* theSettings = nullptr;
} // namespace

namespace Internal {

class HistoryCompleterPrivate : public QAbstractListModel {
  public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : list.count();
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        // An invalid index has row and column -1: the row test lets it through, and the column
        // test stops it.
        if (index.row() >= list.count() || index.column() != 0) return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole) return list.at(index.row());
        return QVariant();
    }

    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override {
        if (!theSettings) {
            softAssert("\"theSettings\" in file ZUvir/src/qtc/utils/historycompleter, line 154");
            return false;
        }
        if (row + count > list.count()) return false;
        beginRemoveRows(parent, row, row + count - 1);
        // Each removal moves the later entries up, so the same row is removed every time: row 1,
        // count 2 of a, b, c, d takes out b, then c, and leaves a, d.
        for (int i = 0; i < count; ++i)
            if (row >= 0 && row < list.count()) list.removeAt(row);
        theSettings->setValue(historyKey, list);
        endRemoveRows();
        return true;
    }

    void clearHistory() {
        beginResetModel();
        list.clear();
        endResetModel();
    }

    void addEntry(const QString& str) {
        if (!theSettings) {
            softAssert("\"theSettings\" in file ZUvir/src/qtc/utils/historycompleter, line 174");
            return;
        }
        const QString entry = str.trimmed();
        // A blank text is not listed. Only the flag is kept, so that historyItem returns an empty
        // string while the older entries stay available.
        if (entry.isEmpty()) {
            isLastItemEmpty = true;
            theSettings->setValue(historyKeyIsLastItemEmpty, true);
            return;
        }
        beginResetModel();
        // A repeated entry moves to the front instead of appearing twice: adding b to a, b, c
        // gives b, a, c.
        list.removeOne(entry);
        list.prepend(entry);
        list = list.mid(0, maxLines - 1);
        endResetModel();
        theSettings->setValue(historyKey, list);
        isLastItemEmpty = false;
        theSettings->setValue(historyKeyIsLastItemEmpty, false);
    }

    QStringList list;
    QString historyKey;
    QString historyKeyIsLastItemEmpty;
    int maxLines = 6;
    bool isLastItemEmpty = false;
};

class HistoryLineDelegate : public QItemDelegate {
  public:
    explicit HistoryLineDelegate(QAbstractItemView* parent)
        : QItemDelegate(parent), view(parent),
          icon(Icon({{QStringLiteral(":/utils/images/qtc/editclear.png"),
                      Utils::Theme::PanelTextColorMid}},
                    Icon::Tint)
                   .icon()) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem copy = option;
        copy.showDecorationSelected = true;
        if (view->currentIndex() == index) copy.state |= QStyle::State_HasFocus;
        QItemDelegate::paint(painter, copy, index);
        QWindow* window = view->window()->windowHandle();
        const QPixmap iconPixmap = icon.pixmap(window, option.rect.size());
        const qreal ratio = window ? window->devicePixelRatio() : 1.0;
        // The pixmap's size is in device pixels and option.rect in logical ones: a pixmap 32 wide
        // at ratio 2 covers 16.
        const QSize logicalSize(int(std::lround(iconPixmap.width() / ratio)),
                                int(std::lround(iconPixmap.height() / ratio)));
        const QRect iconRect = QStyle::alignedRect(
            option.direction, Qt::AlignRight | Qt::AlignVCenter, logicalSize, option.rect);
        if (!clearIconSize.isValid()) clearIconSize = iconRect.size();
        painter->drawPixmap(iconRect, iconPixmap);
    }

    QAbstractItemView* view;
    QIcon icon;
    mutable QSize clearIconSize;
};

class HistoryLineView : public QListView {
  public:
    explicit HistoryLineView(HistoryCompleterPrivate* model_) : model(model_) {}

    void installDelegate() {
        delegate = new HistoryLineDelegate(this);
        setItemDelegate(delegate);
    }

  private:
    void mousePressEvent(QMouseEvent* event) override {
        const QSize clearButtonSize = delegate->clearIconSize;
        if (clearButtonSize.isValid()) {
            // rr becomes the distance from the edge that carries the icon: left to right, x = 190
            // in a viewport 200 wide gives 10, inside an icon 16 wide. Right to left, the icon is
            // at the left edge and x is that distance already.
            int rr = int(std::lround(event->localPos().x()));
            if (layoutDirection() == Qt::LeftToRight) rr = viewport()->width() - rr;
            if (rr < clearButtonSize.width()) {
                const QModelIndex index = indexAt(event->pos());
                if (index.isValid()) {
                    model->removeRows(index.row(), 1);
                    // The base class does not see this event, so removing a row is not also taken
                    // as a press on it.
                    return;
                }
            }
        }
        QListView::mousePressEvent(event);
    }

    HistoryCompleterPrivate* model;
    HistoryLineDelegate* delegate = nullptr;
};

} // namespace Internal

HistoryCompleter::HistoryCompleter(const QString& historyKey, QObject* parent)
    : QCompleter(parent), d(new Internal::HistoryCompleterPrivate) {
    d->setParent(this);
    // Either early return below leaves the completer without this model and popup. d still exists
    // with an empty list, so historySize gives 0 and historyItem an empty string.
    if (historyKey.isEmpty()) {
        softAssert(
            "\"!historyKey.isEmpty()\" in file ZUvir/src/qtc/utils/historycompleter, line 197");
        return;
    }
    if (!theSettings) {
        softAssert("\"theSettings\" in file ZUvir/src/qtc/utils/historycompleter, line 198");
        return;
    }
    d->historyKey = QLatin1String("CompleterHistory/") + historyKey;
    d->list = theSettings->value(d->historyKey).toStringList();
    d->historyKeyIsLastItemEmpty = d->historyKey + QLatin1String(".IsLastItemEmpty");
    d->isLastItemEmpty = theSettings->value(d->historyKeyIsLastItemEmpty, false).toBool();

    setModel(d);
    auto* view = new Internal::HistoryLineView(d);
    setPopup(view);
    // Has to follow setPopup, which puts the completer's own delegate on the view and would
    // replace this one.
    view->installDelegate();
}

// The model is a child of the completer: it goes after the popup, which
// refers to it.
HistoryCompleter::~HistoryCompleter() = default;

bool HistoryCompleter::removeHistoryItem(int index) {
    return d->removeRow(index);
}

QString HistoryCompleter::historyItem() const {
    if (historySize() == 0 || d->isLastItemEmpty) return QString();
    return d->list.at(0);
}

int HistoryCompleter::historySize() const {
    return d->rowCount();
}

int HistoryCompleter::maximalLines() const {
    return d->maxLines;
}

void HistoryCompleter::setMaximalLines(int numberOfLines) {
    // Takes effect at the next addEntry with a non-blank text; a list already loaded keeps its
    // length until then.
    d->maxLines = numberOfLines;
}

bool HistoryCompleter::hasHistory(const QString& historyKey) {
    if (!theSettings) {
        softAssert("\"theSettings\" in file ZUvir/src/qtc/utils/historycompleter, line 228");
        return false;
    }
    return theSettings->contains(QLatin1String("CompleterHistory/") + historyKey);
}

void HistoryCompleter::clearHistory() {
    d->clearHistory();
}

void HistoryCompleter::addEntry(const QString& str) {
    d->addEntry(str);
}

void HistoryCompleter::setSettings(QSettings* settings) {
    theSettings = settings;
}

} // namespace Utils
