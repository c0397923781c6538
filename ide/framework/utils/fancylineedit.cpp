/*
 * Runs a line edit with a button at either end, whose text is judged again on each change. The
 * widget keeps its state in a private child object, which also filters the events of the two
 * buttons. Text changes, and setters such as those for the colours, lead into validate(), which
 * announces filter text, updates state, tooltip and colour, applies the subclass's correction and
 * fades auto-hiding buttons. Button clicks meet in one slot that opens a menu or emits signals.
 * Margins have to be computed before button positions, since the positions are read from the
 * margins.
 */
#include "framework/utils/fancylineedit.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtGui/QValidator>

#include "framework/icons/icon.h"
#include "framework/utils/execmenu.h"
#include "framework/utils/historycompleter.h"
#include "framework/utils/iconbutton.h"
#include "framework/utils/qtcassert.h"

namespace Utils {

// A QObject child of the line edit, so Qt's parent ownership deletes it. The two-element arrays
// are indexed by FancyLineEdit::Side, with 0 for Left and 1 for Right.
class FancyLineEditPrivate : public QObject {
  public:
    explicit FancyLineEditPrivate(FancyLineEdit* parent);

    bool eventFilter(QObject* obj, QEvent* event) override;

    FancyLineEdit* m_lineEdit;
    IconButton* m_iconbutton[2];
    HistoryCompleter* m_historyCompleter = nullptr;
    FancyLineEdit::ValidationFunction m_validationFunction =
        FancyLineEdit::defaultValidationFunction();
    // Serves only to detect a change between empty and non-empty text; validate() does not refresh
    // it on every edit, so it is not the previous text.
    QString m_oldText;
    QMenu* m_menu[2] = {nullptr, nullptr};
    FancyLineEdit::State m_state = FancyLineEdit::Invalid;
    bool m_menuTabFocusTrigger[2] = {false, false};
    // The requested visibility, kept apart from QWidget::isVisible(), which is false while the
    // line edit itself is still hidden. Margins computed before the first show depend on this
    // flag.
    bool m_iconEnabled[2] = {false, false};
    bool m_isFiltering = false;
    // Makes the first validate() apply the text colour even if the state stays at its initial
    // Invalid.
    bool m_firstChange = true;
    QString m_lastFilterText;
    QColor m_okTextColor;
    QColor m_errorTextColor = Qt::red;
    QString m_errorMessage;
};

FancyLineEditPrivate::FancyLineEditPrivate(FancyLineEdit* parent)
    : QObject(parent), m_lineEdit(parent) {
    // Taken now because validate() later writes the error colour into the same palette role, after
    // which the normal colour could no longer be read back from there.
    m_okTextColor = parent->palette().color(QPalette::Active, QPalette::Text);
    for (int i = 0; i < 2; ++i) {
        m_iconbutton[i] = new IconButton(parent);
        m_iconbutton[i]->installEventFilter(this);
        m_iconbutton[i]->hide();
        m_iconbutton[i]->setAutoHide(false);
    }
}

bool FancyLineEditPrivate::eventFilter(QObject* obj, QEvent* event) {
    int buttonIndex = -1;
    for (int i = 0; i < 2; ++i)
        if (obj == m_iconbutton[i]) buttonIndex = i;
    // Objects other than the two buttons get the default handling, so buttonIndex is a valid array
    // index below this point.
    if (buttonIndex == -1) return QObject::eventFilter(obj, event);
    if (event->type() == QEvent::FocusIn && m_menuTabFocusTrigger[buttonIndex] &&
        m_menu[buttonIndex]) {
        // Focus returns to the edit before the menu opens, so the button does not keep it.
        // Returning true then keeps the FocusIn event from reaching the button.
        m_lineEdit->setFocus(Qt::OtherFocusReason);
        execMenuAtWidget(m_menu[buttonIndex], m_iconbutton[buttonIndex]);
        return true;
    }
    return QObject::eventFilter(obj, event);
}

FancyLineEdit::FancyLineEdit(QWidget* parent)
    : CompletingLineEdit(parent), d(new FancyLineEditPrivate(this)) {
    ensurePolished();
    updateMargins();
    connect(d->m_iconbutton[Left], &QAbstractButton::clicked, this, &FancyLineEdit::iconClicked);
    connect(d->m_iconbutton[Right], &QAbstractButton::clicked, this, &FancyLineEdit::iconClicked);
    // textChanged also fires for setText(), so text set by the program is validated just like
    // typed text.
    connect(this, &QLineEdit::textChanged, this, &FancyLineEdit::validate);
}

FancyLineEdit::~FancyLineEdit() {
    // Records text that was still being edited when the widget goes away. The private object and
    // the completer are children, deleted by the base destructors after this body, so both can
    // still be used here.
    if (d->m_historyCompleter) d->m_historyCompleter->addEntry(text());
}

void FancyLineEdit::setTextKeepingActiveCursor(const QString& text) {
    const int cursor = cursorPosition();
    setText(text);
    // setText() moves the cursor to the end. The old position is put back only while the user is
    // in the field; an unfocused edit keeps the cursor at the end.
    if (hasFocus()) setCursorPosition(cursor);
}

void FancyLineEdit::setButtonVisible(Side side, bool visible) {
    d->m_iconbutton[side]->setVisible(visible);
    d->m_iconEnabled[side] = visible;
    updateMargins();
}

bool FancyLineEdit::isButtonVisible(Side side) const {
    return d->m_iconEnabled[side];
}

QAbstractButton* FancyLineEdit::button(Side side) const {
    return d->m_iconbutton[side];
}

void FancyLineEdit::iconClicked() {
    // sender() is null unless a signal led here. The null pointer then matches neither button and
    // the slot returns without effect.
    auto* button = qobject_cast<IconButton*>(sender());
    int index = -1;
    for (int i = 0; i < 2; ++i)
        if (d->m_iconbutton[i] == button) index = i;
    if (index == -1) return;
    // A menu takes the place of the click signals: with one set, neither buttonClicked nor the
    // left and right signals are emitted.
    if (d->m_menu[index]) {
        execMenuAtWidget(d->m_menu[index], button);
    } else {
        emit buttonClicked(Side(index));
        if (index == Left)
            emit leftButtonClicked();
        else
            emit rightButtonClicked();
    }
}

// Reserves text space for enabled buttons only. Sides are logical, so in a right-to-left layout
// the Left button claims the right margin. With a size hint 16 wide the margin is 16 + 8 = 24; a
// disabled button gives 0.
void FancyLineEdit::updateMargins() {
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const Side realLeft = leftToRight ? Left : Right;
    const Side realRight = leftToRight ? Right : Left;
    int leftMargin = d->m_iconbutton[realLeft]->sizeHint().width() + 8;
    int rightMargin = d->m_iconbutton[realRight]->sizeHint().width() + 8;
    // The Oxygen style draws a wide frame: the buttons need room beside it.
    if (style()->inherits("OxygenStyle")) {
        leftMargin = qMax(24, leftMargin);
        rightMargin = qMax(24, rightMargin);
    }
    const QMargins margins((d->m_iconEnabled[realLeft] ? leftMargin : 0), 0,
                           (d->m_iconEnabled[realRight] ? rightMargin : 0), 0);
    setTextMargins(margins);
}

// Places each button in a strip 4 pixels wider than the text margin on its side. In an edit 200
// wide with a right margin of 24, the offset is 28, so the right strip starts at x = 172 and
// reaches the edge.
void FancyLineEdit::updateButtonPositions() {
    const QRect contentRect = rect();
    for (int i = 0; i < 2; ++i) {
        Side iconpos = Side(i);
        if (layoutDirection() == Qt::RightToLeft) iconpos = (iconpos == Left ? Right : Left);
        if (iconpos == Right) {
            const int iconoffset = textMargins().right() + 4;
            d->m_iconbutton[i]->setGeometry(contentRect.adjusted(width() - iconoffset, 0, 0, 0));
        } else {
            const int iconoffset = textMargins().left() + 4;
            d->m_iconbutton[i]->setGeometry(contentRect.adjusted(0, 0, -width() + iconoffset, 0));
        }
    }
}

void FancyLineEdit::resizeEvent(QResizeEvent* e) {
    updateButtonPositions();
    CompletingLineEdit::resizeEvent(e);
}

void FancyLineEdit::setButtonIcon(Side side, const QIcon& icon) {
    d->m_iconbutton[side]->setIcon(icon);
    // The new icon can change the size hint, so the margins come first and the positions, which
    // read textMargins(), follow.
    updateMargins();
    updateButtonPositions();
    update();
}

QIcon FancyLineEdit::buttonIcon(Side side) const {
    return d->m_iconbutton[side]->icon();
}

void FancyLineEdit::setButtonMenu(Side side, QMenu* buttonMenu) {
    // Only the pointer is stored and no ownership is taken here, so the menu has to outlive its
    // use by the button or be replaced with null.
    d->m_menu[side] = buttonMenu;
    d->m_iconbutton[side]->setIconOpacity(1.0);
}

QMenu* FancyLineEdit::buttonMenu(Side side) const {
    return d->m_menu[side];
}

bool FancyLineEdit::hasMenuTabFocusTrigger(Side side) const {
    return d->m_menuTabFocusTrigger[side];
}

void FancyLineEdit::setMenuTabFocusTrigger(Side side, bool v) {
    // Shares the button's focus policy with setButtonFocusPolicy(), and the later call wins.
    // Setting the same value again returns early and leaves a policy set there untouched.
    if (d->m_menuTabFocusTrigger[side] == v) return;
    d->m_menuTabFocusTrigger[side] = v;
    d->m_iconbutton[side]->setFocusPolicy(v ? Qt::TabFocus : Qt::NoFocus);
}

bool FancyLineEdit::hasAutoHideButton(Side side) const {
    return d->m_iconbutton[side]->hasAutoHide();
}

void FancyLineEdit::setHistoryCompleter(const QString& historyKey,
                                        bool restoreLastItemFromHistory) {
    // A history completer can be installed once. A second call keeps the first one, along with its
    // key and its connection.
    if (d->m_historyCompleter) {
        softAssert(
            "\"!d->m_historyCompleter\" in file ZUvir/src/qtc/utils/fancylineedit, line 321");
        return;
    }
    d->m_historyCompleter = new HistoryCompleter(historyKey, this);
    if (restoreLastItemFromHistory && d->m_historyCompleter->historySize() > 0)
        setText(d->m_historyCompleter->historyItem());
    QLineEdit::setCompleter(d->m_historyCompleter);
    // Queued: the completer handles Return first, then the text is recorded.
    connect(this, &QLineEdit::editingFinished, this, &FancyLineEdit::onEditingFinished,
            Qt::QueuedConnection);
}

void FancyLineEdit::onEditingFinished() {
    // The pointer cannot be null here: the connection is made only after the completer exists, and
    // nothing in this class resets it.
    d->m_historyCompleter->addEntry(text());
}

void FancyLineEdit::setSpecialCompleter(QCompleter* completer) {
    // Refused once a history is in use, because onEditingFinished() and the destructor go on
    // writing to the history completer.
    if (d->m_historyCompleter) {
        softAssert(
            "\"!d->m_historyCompleter\" in file ZUvir/src/qtc/utils/fancylineedit, line 342");
        return;
    }
    QLineEdit::setCompleter(completer);
}

void FancyLineEdit::setAutoHideButton(Side side, bool h) {
    d->m_iconbutton[side]->setAutoHide(h);
    // The opacity is set at once from the current text, since validate() animates only when the
    // text becomes empty or stops being so.
    if (h)
        d->m_iconbutton[side]->setIconOpacity(text().isEmpty() ? 0.0 : 1.0);
    else
        d->m_iconbutton[side]->setIconOpacity(1.0);
}

void FancyLineEdit::setButtonToolTip(Side side, const QString& tip) {
    d->m_iconbutton[side]->setToolTip(tip);
}

void FancyLineEdit::setButtonFocusPolicy(Side side, Qt::FocusPolicy policy) {
    d->m_iconbutton[side]->setFocusPolicy(policy);
}

void FancyLineEdit::setFiltering(bool on) {
    if (on == d->m_isFiltering) return;
    d->m_isFiltering = on;
    if (on) {
        // Starting from the current text keeps the next validate() from reporting unchanged text
        // as a new filter.
        d->m_lastFilterText = text();
        const QString iconName = layoutDirection() == Qt::LeftToRight
                                     ? QStringLiteral("edit-clear-locationbar-rtl")
                                     : QStringLiteral("edit-clear-locationbar-ltr");
        // Falls back in steps: the direction-specific theme icon, the theme's plain edit-clear,
        // then the bundled image tinted with a theme colour.
        QIcon icon = QIcon::fromTheme(iconName, QIcon::fromTheme(QStringLiteral("edit-clear")));
        if (icon.isNull())
            icon = Icon({{QStringLiteral(":/utils/images/qtc/editclear.png"),
                          Utils::Theme::PanelTextColorMid}},
                        Icon::Tint)
                       .icon();
        setButtonIcon(Right, icon);
        setButtonVisible(Right, true);
        setPlaceholderText(tr("Filter"));
        setButtonToolTip(Right, tr("Clear text"));
        setAutoHideButton(Right, true);
        // Clearing hangs on the click signal, so a menu set on the right button would open instead
        // and leave the text alone.
        connect(this, &FancyLineEdit::rightButtonClicked, this, &QLineEdit::clear);
    } else {
        disconnect(this, &FancyLineEdit::rightButtonClicked, this, &QLineEdit::clear);
    }
}

void FancyLineEdit::setValidationFunction(const ValidationFunction& fn) {
    d->m_validationFunction = fn;
    validate();
}

FancyLineEdit::ValidationFunction FancyLineEdit::defaultValidationFunction() {
    return &FancyLineEdit::validateWithValidator;
}

bool FancyLineEdit::validateWithValidator(FancyLineEdit* edit, QString* errorMessage) {
    Q_UNUSED(errorMessage)
    if (const QValidator* v = edit->validator()) {
        // QValidator::validate() may modify its arguments, so it gets copies and its changes are
        // dropped. Intermediate counts as not valid: with a QIntValidator for 10 to 99, the text
        // "5" gives false.
        QString tmp = edit->text();
        int pos = edit->cursorPosition();
        return v->validate(tmp, pos) == QValidator::Acceptable;
    }
    return true;
}

FancyLineEdit::State FancyLineEdit::state() const {
    return d->m_state;
}

bool FancyLineEdit::isValid() const {
    return d->m_state == Valid;
}

QString FancyLineEdit::errorMessage() const {
    return d->m_errorMessage;
}

QColor FancyLineEdit::errorColor() const {
    return d->m_errorTextColor;
}

void FancyLineEdit::setErrorColor(const QColor& errorColor) {
    d->m_errorTextColor = errorColor;
    validate();
}

QColor FancyLineEdit::okColor() const {
    return d->m_okTextColor;
}

void FancyLineEdit::setOkColor(const QColor& okColor) {
    d->m_okTextColor = okColor;
    validate();
}

// Ends in one of three states. Empty text with a placeholder gives DisplayingPlaceholderText even
// if the validation function rejects it, so an empty field is not coloured as an error.
void FancyLineEdit::validate() {
    const QString t = text();
    if (d->m_isFiltering) {
        // validate() is also called by setters, so the comparison limits filterChanged to real
        // changes of the text.
        if (t != d->m_lastFilterText) {
            d->m_lastFilterText = t;
            emit filterChanged(t);
        }
    }
    // Cleared first because a validation function need not write a message; an old one would
    // otherwise stay in the tooltip.
    d->m_errorMessage.clear();
    const bool isDisplayingPlaceholderText = !placeholderText().isEmpty() && t.isEmpty();
    const bool validates = d->m_validationFunction(this, &d->m_errorMessage);
    setToolTip(d->m_errorMessage);
    const State newState =
        isDisplayingPlaceholderText ? DisplayingPlaceholderText : (validates ? Valid : Invalid);
    if (newState != d->m_state || d->m_firstChange) {
        // Only crossing the Valid boundary is announced. Going from Invalid to
        // DisplayingPlaceholderText changes the colour but emits nothing.
        const bool validHasChanged = (d->m_state == Valid) != (newState == Valid);
        d->m_state = newState;
        d->m_firstChange = false;
        QPalette p = palette();
        p.setColor(QPalette::Active, QPalette::Text,
                   newState == Invalid ? d->m_errorTextColor : d->m_okTextColor);
        setPalette(p);
        if (validHasChanged) emit validChanged(newState == Valid);
    }
    const QString fixedString = fixInputString(t);
    if (t != fixedString) {
        const int cursorPos = cursorPosition();
        // Without the block, setText() would emit textChanged and enter validate() again. The
        // previous blocking state is restored, not simply switched off.
        const bool blocked = blockSignals(true);
        setText(fixedString);
        blockSignals(blocked);
        // The corrected text may be shorter: with the cursor at 5 and a result of 3 characters, it
        // lands at 3.
        setCursorPosition(qMin(cursorPos, int(fixedString.length())));
    }
    // Typing "a" and then "ab" starts one fade-in: after "a" both texts are non-empty and the
    // block is skipped. Clearing the field enters it again and fades the buttons out.
    if (d->m_oldText.isEmpty() || t.isEmpty()) {
        for (IconButton* button : d->m_iconbutton)
            if (button->hasAutoHide()) button->animateShow(!t.isEmpty());
        d->m_oldText = t;
    }
    handleChanged(t);
}

} // namespace Utils
