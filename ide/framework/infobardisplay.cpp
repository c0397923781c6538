/*
 * Shows the entries of an InfoBar as panels in a box layout. Each changed() signal leads to
 * update(), which throws the old panels away and builds new ones from the entries. Clicks go the
 * other way: a button changes the bar, the bar signals, and the panels are rebuilt while the click
 * is still being handled. setTarget() should come before setInfoBar(), because the latter builds
 * the panels at once and they enter the layout known at that moment.
 */
#include "framework/infobardisplay.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "canvasbase/iconfactory.h"
#include "framework/infobar.h"

namespace Core {

InfoBarDisplay::InfoBarDisplay(QObject* parent)
    : InfoBarDisplay(QColor(QStringLiteral("#004085")), QColor(QStringLiteral("#cce5ff")), parent) {
}

InfoBarDisplay::InfoBarDisplay(const QColor& textColor, const QColor& backgroundColor,
                               QObject* parent)
    : QObject(parent), m_textColor(textColor), m_backgroundColor(backgroundColor) {}

void InfoBarDisplay::setTarget(QBoxLayout* layout, int index) {
    m_boxLayout = layout;
    m_boxIndex = index;
}

// The old bar is disconnected first, or its changes would go on rebuilding panels that now show
// another bar.
void InfoBarDisplay::setInfoBar(InfoBar* infoBar) {
    if (m_infoBar == infoBar) return;
    if (m_infoBar) m_infoBar->disconnect(this);
    m_infoBar = infoBar;
    if (m_infoBar) {
        connect(infoBar, &InfoBar::changed, this, &InfoBarDisplay::update);
        connect(infoBar, &QObject::destroyed, this, &InfoBarDisplay::infoBarDestroyed);
    }
    update();
}

void InfoBarDisplay::infoBarDestroyed() {
    m_infoBar = nullptr;
}

void InfoBarDisplay::widgetDestroyed() {
    // The sender is already being destroyed: its address is compared with the list and not
    // followed.
    m_infoWidgets.removeOne(static_cast<QWidget*>(sender()));
}

void InfoBarDisplay::update() {
    // The click that changed the bar may still be running inside one of
    // these panels: they go out of sight now and are deleted later.
    for (QWidget* widget : qAsConst(m_infoWidgets)) {
        // Cut off first, so that the later deletion does not report back to widgetDestroyed() for
        // a panel that has left the list.
        widget->disconnect(this);
        widget->hide();
        if (m_boxLayout) m_boxLayout->removeWidget(widget);
        widget->deleteLater();
    }
    m_infoWidgets.clear();
    if (!m_infoBar) return;

    // A copy, so the loop is not disturbed if a details creator changes the bar.
    const QList<InfoBarEntry> entries = m_infoBar->entries();
    for (const InfoBarEntry& info : entries) {
        auto* infoWidget = new QFrame;
        QPalette pal;
        pal.setBrush(QPalette::Window, m_backgroundColor);
        pal.setBrush(QPalette::WindowText, m_textColor);
        infoWidget->setPalette(pal);
        infoWidget->setFrameStyle(int(QFrame::Panel) | QFrame::Raised);
        infoWidget->setLineWidth(1);
        infoWidget->setAutoFillBackground(true);

        auto* vbox = new QVBoxLayout(infoWidget);
        vbox->setContentsMargins(0, 0, 0, 0);
        auto* hbox = new QHBoxLayout;
        hbox->setContentsMargins(2, 2, 2, 2);
        vbox->addLayout(hbox);

        // The label carries the panel's colours itself: under a style sheet
        // of an ancestor (the editor's tab widget has one) a child label
        // draws in the application's text colour rather than its parent's.
        auto* infoWidgetLabel = new QLabel(info.m_infoText);
        infoWidgetLabel->setPalette(pal);
        infoWidgetLabel->setWordWrap(true);
        hbox->addSpacing(10);
        hbox->addWidget(infoWidgetLabel);

        if (info.m_detailsWidgetCreator) {
            // The flag belongs to the display and not to a notice, so open details stay open
            // across a rebuild.
            if (m_isShowingDetailsWidget) vbox->addWidget(info.m_detailsWidgetCreator());
            auto* showDetailsButton = new QToolButton;
            showDetailsButton->setCheckable(true);
            showDetailsButton->setChecked(m_isShowingDetailsWidget);
            showDetailsButton->setText(tr("&Show Details"));
            connect(showDetailsButton, &QToolButton::clicked, showDetailsButton,
                    [this, vbox, info](bool) {
                        // Item 0 of vbox is the row of label and buttons, item 1 the details once
                        // they exist. A count of 2 therefore means they were made before;
                        // otherwise the first click makes them.
                        QWidget* detailsWidget =
                            vbox->count() == 2 ? vbox->itemAt(1)->widget() : nullptr;
                        if (!detailsWidget) {
                            detailsWidget = info.m_detailsWidgetCreator();
                            vbox->addWidget(detailsWidget);
                        }
                        m_isShowingDetailsWidget = !m_isShowingDetailsWidget;
                        detailsWidget->setVisible(m_isShowingDetailsWidget);
                    });
            hbox->addWidget(showDetailsButton);
        } else {
            m_isShowingDetailsWidget = false;
        }

        if (!info.m_buttonText.isEmpty()) {
            auto* infoWidgetButton = new QToolButton;
            infoWidgetButton->setText(info.m_buttonText);
            // Copied for the lambda, which runs long after the loop's entry is gone.
            const InfoBarEntry::CallBack callBack = info.m_buttonCallBack;
            connect(infoWidgetButton, &QAbstractButton::clicked, infoWidgetButton, [callBack] {
                if (callBack) callBack();
            });
            hbox->addWidget(infoWidgetButton);
        }

        const Id id = info.m_id;
        QToolButton* infoWidgetSuppressButton = nullptr;
        if (info.m_globalSuppression == InfoBarEntry::GlobalSuppressionEnabled) {
            infoWidgetSuppressButton = new QToolButton;
            infoWidgetSuppressButton->setText(tr("Do Not Show Again"));
            connect(infoWidgetSuppressButton, &QAbstractButton::clicked, this, [this, id] {
                // Removing the notice rebuilds the panels at once. This button survives until its
                // click has returned, as update() deletes panels later.
                if (m_infoBar) m_infoBar->removeInfo(id);
                InfoBar::globallySuppressInfo(id);
            });
        }

        QToolButton* infoWidgetCloseButton = nullptr;
        if (info.m_useCancelButton) {
            infoWidgetCloseButton = new QToolButton;
            // Connected before the suppression below, and Qt calls slots in the order of
            // connection: the owner's callback runs while the notice is still in the bar.
            if (info.m_cancelButtonCallBack)
                connect(infoWidgetCloseButton, &QAbstractButton::clicked, infoWidgetCloseButton,
                        info.m_cancelButtonCallBack);
            connect(infoWidgetCloseButton, &QAbstractButton::clicked, this, [this, id] {
                if (m_infoBar) m_infoBar->suppressInfo(id);
            });
        }

        // Without a text the close button is a flat icon at the end of the row; with one it is a
        // text button ahead of "Do Not Show Again". In the second case the button exists, since
        // the setters of the text also switch it on.
        if (info.m_cancelButtonText.isEmpty()) {
            if (infoWidgetCloseButton) {
                infoWidgetCloseButton->setAutoRaise(true);
                infoWidgetCloseButton->setIcon(IconFactory::icon(57)); // the close icon
                infoWidgetCloseButton->setToolTip(tr("Close"));
            }
            if (infoWidgetSuppressButton) hbox->addWidget(infoWidgetSuppressButton);
            if (infoWidgetCloseButton) hbox->addWidget(infoWidgetCloseButton);
        } else {
            infoWidgetCloseButton->setText(info.m_cancelButtonText);
            hbox->addWidget(infoWidgetCloseButton);
            if (infoWidgetSuppressButton) hbox->addWidget(infoWidgetSuppressButton);
        }

        // Covers a panel destroyed by someone else, such as the parent widget, so the list keeps
        // no stale pointer.
        connect(infoWidget, &QObject::destroyed, this, &InfoBarDisplay::widgetDestroyed);
        // The index is the same for each panel, so a later notice pushes the earlier ones down: A,
        // then B, shows B above A.
        if (m_boxLayout) m_boxLayout->insertWidget(m_boxIndex, infoWidget);
        m_infoWidgets << infoWidget;
    }
}

} // namespace Core
