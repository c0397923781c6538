// The panel style: which widgets are panels, its metrics, and the
// cross-fades of panel tool buttons run by the style animator; the styled
// bar and separator.
#include <cmath>

#include <QtGui/QPainter>
#include <QtWidgets/QDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "framework/animation.h"
#include "framework/manhattanstyle.h"
#include "framework/styleanimator.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/styledseparator.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

namespace {

// Opaque colours in the format of the target used below, so a blend can be checked to the exact
// channel value.
QImage filled(QRgb colour) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// initFrom() also sets a state taken from the real widget, so the given state is put in last and
// replaces it. A test can thus claim a hover without moving the mouse.
QStyleOption buttonOption(QWidget* w, QStyle::State state) {
    QStyleOption option;
    option.initFrom(w);
    option.rect = w->rect();
    option.state = state;
    return option;
}

} // namespace

// The tests call the style directly, with options made by hand and images to paint on, so most
// results do not depend on a mouse or on the style of the application.
class ManhattanStyleTest : public QObject {
    Q_OBJECT

  private slots:
    // The theme and the base colour are shared by the whole process. Setting both before each test
    // keeps the drawn colours independent of what ran before.
    void init() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        StyleHelper::setBaseColor(QColor(102, 102, 102));
    }

    void panelWidgets() {
        QWidget panel;
        panel.setProperty("panelwidget", true);
        auto* inside = new QToolButton(&panel);
        // The property sits on the parent. The style walks up from the button to find it, so
        // marking one container is enough for everything inside.
        QVERIFY(ManhattanStyle::isPanelWidget(inside));
        QVERIFY(!ManhattanStyle::isPanelWidget(nullptr));
        QWidget plain;
        QVERIFY(!ManhattanStyle::isPanelWidget(&plain));
        // A dialog's widgets never are, even marked.
        QDialog dialog;
        auto* marked = new QWidget(&dialog);
        marked->setProperty("panelwidget", true);
        QVERIFY(!ManhattanStyle::isPanelWidget(new QToolButton(marked)));
        // Switched off for the subtree, tab bars included; main windows stay.
        QWidget off;
        off.setProperty("_q_custom_style_disabled", true);
        auto* offPanel = new QWidget(&off);
        offPanel->setProperty("panelwidget", true);
        QVERIFY(!ManhattanStyle::isPanelWidget(new QToolButton(offPanel)));
        // A tab bar is a panel without any mark, as the check below shows, but the switch on an
        // ancestor still overrules that.
        QVERIFY(!ManhattanStyle::isPanelWidget(new QTabBar(&off)));
        QTabBar tabs;
        QVERIFY(ManhattanStyle::isPanelWidget(&tabs));
        QMainWindow main;
        main.setProperty("_q_custom_style_disabled", true);
        // A main window ignores the switch even when the property is set on the window itself.
        QVERIFY(ManhattanStyle::isPanelWidget(&main));
        // Light panels, never in dialogs.
        panel.setProperty("lightColored", true);
        // Found through the parent in the same way: "lightColored" is set on the panel and asked
        // for on the button.
        QVERIFY(ManhattanStyle::isLightColoredPanel(inside));
        marked->setProperty("lightColored", true);
        QVERIFY(!ManhattanStyle::isLightColoredPanel(marked));
    }

    void metrics() {
        // Two buttons serve for the comparison: one inside a panel, which gets the panel's fixed
        // values, and one outside, which must get whatever the base style says.
        ManhattanStyle style(QStringLiteral("fusion"));
        QWidget panel;
        panel.setProperty("panelwidget", true);
        auto* button = new QToolButton(&panel);
        QToolButton plain;
        struct Row {
            QStyle::PixelMetric metric;
            int panelValue;
        };
        const Row rows[] = {
            {QStyle::PM_ButtonShiftHorizontal, 0}, {QStyle::PM_ButtonShiftVertical, 0},
            {QStyle::PM_ToolBarItemSpacing, 0},    {QStyle::PM_ToolBarItemMargin, 0},
            {QStyle::PM_MenuPanelWidth, 1},        {QStyle::PM_ToolBarFrameWidth, 1},
            {QStyle::PM_ToolBarIconSize, 16},      {QStyle::PM_ButtonIconSize, 16}};
        QStyle* fusion = style.baseStyle();
        QCOMPARE(fusion->objectName(), QStringLiteral("fusion"));
        // An unknown name leaves the toolkit's default base.
        ManhattanStyle unknown(QStringLiteral("no-such-style"));
        QVERIFY(unknown.baseStyle() != nullptr);
        for (const Row& row : rows) {
            QCOMPARE(style.pixelMetric(row.metric, nullptr, button), row.panelValue);
            // Compared with the base style and not with numbers, so the test holds for any fusion
            // version and still shows that other widgets are left alone.
            QCOMPARE(style.pixelMetric(row.metric, nullptr, &plain),
                     fusion->pixelMetric(row.metric, nullptr, &plain));
        }
        // Asked without a widget: these two values hold everywhere and not just in panels.
        QCOMPARE(style.pixelMetric(QStyle::PM_DockWidgetSeparatorExtent), 1);
        QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
        QSplitter splitter;
        splitter.setProperty("minisplitter", true);
        // The property makes the splitter handle one pixel wide. The metric and the size must
        // agree, so the size below also shrinks, from 5 x 5 to 1 x 1.
        QCOMPARE(style.pixelMetric(QStyle::PM_SplitterWidth, nullptr, &splitter), 1);
        QStyleOption option;
        QCOMPARE(style.sizeFromContents(QStyle::CT_Splitter, &option, QSize(5, 5), &splitter),
                 QSize(1, 1));
        QCOMPARE(style.styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren), 1);
        plain.setProperty("ActivationMode", true);
        // The property on the widget asks for activation by a single click, and the style answers
        // the hint accordingly.
        QCOMPARE(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, &plain),
                 1);
        // Polish: a single-row panel bar is 24 pixels high.
        Utils::StyledBar bar;
        // polish() is called by hand because the bar does not use this style. Equal minimum and
        // maximum heights fix the bar at 24 pixels.
        style.polish(&bar);
        QCOMPARE(bar.minimumHeight(), 24);
        QCOMPARE(bar.maximumHeight(), 24);
        style.polish(button);
        QCOMPARE(button->maximumHeight(), 22);
        // With this attribute Qt repaints a widget when the mouse enters or leaves it. Without it
        // the style would not be asked to draw the hover state, and no fade could start.
        QVERIFY(button->testAttribute(Qt::WA_Hover));
    }

    // A status bar's message is drawn in the panel's text colour, readable
    // on the panel: a contrast of at least 4.5 to 1 between the message's
    // strongest pixel and the bar's background.
    void statusBarMessageReadable() {
        ManhattanStyle style(QStringLiteral("fusion"));
        QMainWindow window;
        auto* bar = new QStatusBar;
        window.setStatusBar(bar);
        bar->setStyle(&style);
        bar->resize(400, 26);
        bar->showMessage(QStringLiteral("Ready WWWWWWWW"));
        // grab() renders the bar into a pixmap, so the window need not be shown.
        const QImage image = bar->grab().toImage();
        // Relative luminance as used for contrast ratios: each channel is made linear first, then
        // weighted, since green looks far brighter than blue. White gives 1 and black 0.
        auto luminance = [](QColor c) {
            auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        // A point near the upper right corner, away from the message, which starts at the left.
        const double background = luminance(image.pixelColor(image.width() - 3, 3));
        // 1.0 is the ratio of two equal colours and so the lowest possible. A bar without any
        // visible text would stay there and fail.
        double best = 1.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x) {
                const double l = luminance(image.pixelColor(x, y));
                // The lighter colour goes on top, so the ratio is at least 1 for light text on
                // dark and for dark text on light. Black on white gives (1 + 0.05) / (0 + 0.05) =
                // 21.
                best = std::max(best, (std::max(l, background) + 0.05) /
                                          (std::min(l, background) + 0.05));
            }
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
        bar->setStyle(nullptr);
    }

    // A panel combo box whose text ends in "*" (a modified document) and
    // does not fit keeps the "*" after the elided text when it asks for it;
    // otherwise the "*" is elided away with the rest.
    void panelComboKeepsTheAsterisk() {
        ManhattanStyle style(QStringLiteral("fusion"));
        QWidget panel;
        panel.setProperty("panelwidget", true);
        auto* combo = new QComboBox(&panel);
        // Narrow enough that the long name has to be elided. The check of its width below makes
        // sure of that for whatever font is in use.
        combo->resize(120, 24);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        option.state = QStyle::State_Enabled;
        // initFrom() knows nothing about combo box texts, so the text is put into the option. The
        // combo box itself stays empty.
        option.currentText = QStringLiteral("a_rather_long_document_name.ov*");
        // The field comes from the style itself, so the expected picture uses the very rectangle
        // that the label is drawn in.
        const QRect edit =
            style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics& fm = option.fontMetrics;
        QVERIFY(fm.horizontalAdvance(option.currentText) > edit.width());
        // Paints the label alone on white, without frame or arrow, so the two pictures differ only
        // where the text differs.
        auto drawn = [&] {
            QImage image(combo->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            style.drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, combo);
            return image;
        };
        // The text as it should read, drawn where and as the label draws it.
        auto expected = [&](const QString& text) {
            QImage image(combo->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(combo->font());
            const QRect r = edit.adjusted(1, 0, -1, 0);
            // The theme decides whether the label has a shadow. It is painted first so that the
            // text lies on top, and leaving it out here would make every comparison fail under
            // such a theme.
            if (Utils::applicationTheme()->flag(Utils::Theme::ComboBoxDrawTextShadow)) {
                painter.setPen(QColor(0, 0, 0, 70));
                painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            painter.setPen(option.palette.color(QPalette::WindowText));
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
            return image;
        };
        const QString star = QStringLiteral("*");
        // The width of the "*" is taken off before eliding and the "*" is appended afterwards, so
        // both together still fit the field.
        const QString kept = fm.elidedText(option.currentText, Qt::ElideRight,
                                           edit.width() - fm.horizontalAdvance(star)) +
                             star;
        const QString plain = fm.elidedText(option.currentText, Qt::ElideRight, edit.width());
        // Guards the test itself: if the plainly elided text kept its "*", the two cases could not
        // be told apart.
        QVERIFY(!plain.endsWith(star));
        QCOMPARE(drawn(), expected(plain));
        combo->setProperty("notelideasterisk", true);
        QCOMPARE(drawn(), expected(kept));
        QVERIFY(drawn() != expected(plain));
        // A text that fits is drawn whole, its "*" once.
        option.currentText = QStringLiteral("a.ov*");
        // The property is still set, so this also shows that the style does not append a second
        // "*" when nothing was cut off.
        QCOMPARE(drawn(), expected(option.currentText));
    }

    void toolButtonTransitions() {
        ManhattanStyle style(QStringLiteral("fusion"));
        StyleAnimator* animator = style.animator();
        QWidget panel;
        panel.setProperty("panelwidget", true);
        auto* button = new QToolButton(&panel);
        button->resize(30, 22);
        panel.show();
        // The style paints on this image and not on the screen. The states passed in alone decide
        // which transitions start.
        QImage canvas(30, 22, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&canvas);
        const QStyle::State plain = QStyle::State_Enabled;
        const QStyle::State hover = plain | QStyle::State_MouseOver;
        // The first paint only records state and rectangle.
        QStyleOption option = buttonOption(button, plain);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        QCOMPARE(animator->animationCount(), 0);
        // The rectangle is remembered in a property of the button. The next paint compares its own
        // rectangle with it to decide whether a fade makes sense.
        QCOMPARE(button->property("_q_stylerect").toRect(), QRect(0, 0, 30, 22));
        option = buttonOption(button, hover);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        auto* in = static_cast<Transition*>(animator->widgetAnimation(button));
        QVERIFY(in);
        // Fading in takes 75 ms and fading out, checked below, 150 ms, so a button reacts quickly
        // and lets go slowly.
        QCOMPARE(in->duration(), 75);
        QVERIFY(animator->isTimerActive());
        option = buttonOption(button, plain);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        auto* out = static_cast<Transition*>(animator->widgetAnimation(button));
        QCOMPARE(out->duration(), 150);
        // The fade out replaced the fade in, as a widget has one animation at a time. The pointer
        // "in" must not be used after this.
        QCOMPARE(animator->animationCount(), 1);
        // A new size stops the transition.
        button->resize(40, 22);
        // The state changes here as well, which alone would start a fade. The rectangle, 40 x 22
        // against the remembered 30 x 22, takes precedence.
        option = buttonOption(button, hover);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        QCOMPARE(animator->widgetAnimation(button), static_cast<Animation*>(nullptr));
    }

    void blendAndTiming() {
        Transition t;
        t.setStartImage(filled(0xff000000));
        t.setEndImage(filled(0xffffffff));
        t.setDuration(75);
        QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        // (0 * 128 + 255 * 128) >> 8 per channel at alpha 0.5.
        t.drawBlendedImage(&p, target.rect(), 0.5f);
        // The colour channels give 32640 >> 8 = 127. Alpha is 255 in both images, so it gives (255
        // * 128 + 255 * 128) >> 8 = 255 and the blend stays opaque.
        QCOMPARE(target.pixel(1, 1), qRgba(127, 127, 127, 255));
        t.drawBlendedImage(&p, target.rect(), 0.0f);
        QCOMPARE(target.pixel(1, 1), qRgba(0, 0, 0, 255));
        QStyleOption option;
        option.rect = target.rect();
        // A start time in the future restarts from now: the start image.
        // The transition keeps the time of day, so the minute ahead must not
        // wrap past midnight (it would then lie in the past).
        const QTime now = QTime::currentTime();
        QTime ahead = now.addSecs(60);
        // At 23:59:30 adding 60 seconds gives 00:00:30, which is less than now. The last
        // millisecond of the day is taken then.
        if (ahead < now) ahead = QTime(23, 59, 59, 999);
        t.setStartTime(ahead);
        t.paint(&p, &option);
        QCOMPARE(target.pixel(1, 1), qRgba(0, 0, 0, 255));
        // Restarted and not finished: a start time ahead of the clock must not end the transition
        // at its first paint.
        QVERIFY(t.running());
        const QTime later = QTime::currentTime();
        // At 00:00:00.050 going back 80 ms would wrap to the evening and look like a time ahead.
        // The bound of one second is well above the 80 ms needed.
        if (later.msecsSinceStartOfDay() < 1000)
            QSKIP("80 ms before now lies before midnight, which the time of day cannot show");
        // 80 ms is just past the duration of 75 ms, so this paint draws the end image in full and
        // marks the transition as finished.
        t.setStartTime(later.addMSecs(-80));
        t.paint(&p, &option);
        QCOMPARE(target.pixel(1, 1), qRgba(255, 255, 255, 255));
        QVERIFY(!t.running());
        Transition none;
        none.setDuration(0);
        // A duration of 0 ends at the first paint, even though no images were set.
        none.paint(&p, &option);
        QVERIFY(!none.running());
    }

    void animatorOwnsAndRetires() {
        StyleAnimator animator;
        QWidget a, b;
        // Both widgets have to be visible, since the animator drops the animations of hidden ones.
        a.show();
        b.show();
        // Returns a transition that nobody owns yet. startAnimation() takes it over, so the test
        // deletes none of them.
        auto make = [](QWidget* w) {
            auto* t = new Transition;
            t->setWidget(w);
            t->setStartTime(QTime::currentTime());
            return t;
        };
        Transition* first = make(&a);
        animator.startAnimation(first);
        animator.startAnimation(make(&b));
        QCOMPARE(animator.animationCount(), 2);
        Transition* second = make(&a);
        animator.startAnimation(second);
        // Still two, one for each widget: the new transition for a took the place of the first,
        // which is gone by now.
        QCOMPARE(animator.animationCount(), 2);
        QCOMPARE(animator.widgetAnimation(&a), second);
        // Hiding retires the animation at the next tick; the last one stops
        // the timer.
        a.hide();
        QTRY_COMPARE(animator.animationCount(), 1);
        QVERIFY(animator.isTimerActive());
        // The other way to retire an animation: it is marked as finished while its widget stays
        // visible. The animator removes it at a later tick, hence the waiting check.
        animator.widgetAnimation(&b)->setRunning(false);
        QTRY_COMPARE(animator.animationCount(), 0);
        QVERIFY(!animator.isTimerActive());
    }

    void theAnimatorDeletesWhatItOwns() {
        // Static because a local class cannot use the ordinary local variables of the function
        // around it.
        static int alive = 0;
        // Counts the living objects. The animator deletes through a pointer to the base class, so
        // the count is right only because the destructor is virtual.
        struct Counted : Transition {
            Counted() { ++alive; }
            ~Counted() override { --alive; }
        };
        QWidget w;
        {
            StyleAnimator animator;
            auto* first = new Counted;
            first->setWidget(&w);
            animator.startAnimation(first);
            auto* second = new Counted;
            second->setWidget(&w);
            animator.startAnimation(second);
            // Two were made for one widget, and starting the second deleted the first.
            QCOMPARE(alive, 1);
        }
        // The destructor of the animator deleted the one that was still running.
        QCOMPARE(alive, 0);
    }

    void styledBarAndSeparator() {
        Utils::StyledBar bar;
        // The bar marks itself as a panel when it is made. This is the property
        // ManhattanStyle::isPanelWidget() looks for, so widgets put into the bar are styled as
        // panel widgets.
        QVERIFY(bar.property("panelwidget").toBool());
        QVERIFY(bar.isSingleRow());
        QVERIFY(!bar.isLightColored());
        bar.setSingleRow(false);
        // The setter works through a property, where a style can read it without knowing the class
        // of the bar.
        QVERIFY(!bar.property("panelwidget_singlerow").toBool());
        bar.setLightColored(true);
        QVERIFY(bar.isLightColored());
        auto* separator = new Utils::StyledSeparator;
        auto* layout = new QHBoxLayout(&bar);
        // Adding it to the layout of the bar also makes the bar its parent, which deletes it
        // later.
        layout->addWidget(separator, 1);
        bar.resize(300, 24);
        bar.show();
        // Despite the stretch factor of 1 and a bar 300 pixels wide the separator keeps its width
        // of 10. The bar is shown first because the layout sets the sizes at that point.
        QCOMPARE(separator->width(), 10);
    }
};

ORVIK_QT_TEST(ManhattanStyleTest)
#include "manhattanstyle_test.moc"
