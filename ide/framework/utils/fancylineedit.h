// A line edit with an icon button at each side (a click or a menu), a filter
// mode with a clear button, a remembered history and live validation that
// colours the text.
#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

#include "framework/utils/completinglineedit.h"

class QMenu;

namespace Utils {

class FancyLineEditPrivate;
class IconButton;

class FancyLineEdit : public CompletingLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor)
    Q_PROPERTY(QColor okColor READ okColor WRITE setOkColor)

  public:
    // The values double as indices into the two-element arrays of the private class, so they have
    // to stay 0 and 1.
    enum Side { Left = 0, Right = 1 };
    Q_ENUM(Side)

    enum State { Invalid, DisplayingPlaceholderText, Valid };

    explicit FancyLineEdit(QWidget* parent = nullptr);
    ~FancyLineEdit() override;

    void setTextKeepingActiveCursor(const QString& text);

    QIcon buttonIcon(Side side) const;
    void setButtonIcon(Side side, const QIcon& icon);

    QMenu* buttonMenu(Side side) const;
    void setButtonMenu(Side side, QMenu* menu);

    void setButtonVisible(Side side, bool visible);
    bool isButtonVisible(Side side) const;
    QAbstractButton* button(Side side) const;

    void setButtonToolTip(Side side, const QString&);
    void setButtonFocusPolicy(Side side, Qt::FocusPolicy policy);

    void setMenuTabFocusTrigger(Side side, bool v);
    bool hasMenuTabFocusTrigger(Side side) const;

    void setAutoHideButton(Side side, bool h);
    bool hasAutoHideButton(Side side) const;

    // Call this at most once per edit. With restoreLastItemFromHistory set and a non-empty
    // history, the text is replaced at once.
    void setHistoryCompleter(const QString& historyKey, bool restoreLastItemFromHistory = false);
    void setSpecialCompleter(QCompleter* completer);

    void setFiltering(bool on);

    using ValidationFunction = std::function<bool(FancyLineEdit*, QString*)>;
    static ValidationFunction defaultValidationFunction();
    // The function gets the edit and a string for its message, which becomes the tooltip. It is
    // called without an emptiness check, so an empty std::function would throw
    // std::bad_function_call.
    void setValidationFunction(const ValidationFunction& fn);
    static bool validateWithValidator(FancyLineEdit* edit, QString* errorMessage);

    State state() const;
    // False while the placeholder shows, although the text is not in error then; use state() to
    // tell the two apart.
    bool isValid() const;
    QString errorMessage() const;

    QColor errorColor() const;
    void setErrorColor(const QColor& errorColor);
    QColor okColor() const;
    void setOkColor(const QColor& okColor);

    void validate();

  signals:
    void buttonClicked(Utils::FancyLineEdit::Side side);
    void leftButtonClicked();
    void rightButtonClicked();
    // Emitted only while filtering is on.
    void filterChanged(const QString&);
    void validChanged(bool validState);
    void validReturnPressed();

  protected:
    // Runs at the end of each validate(), so also after a colour or the validation function is
    // set, not just after typing.
    virtual void handleChanged(const QString&) {}
    // Returning the argument unchanged means no correction; a different string replaces the text
    // without a second textChanged.
    virtual QString fixInputString(const QString& string) { return string; }
    void resizeEvent(QResizeEvent* e) override;

  private:
    void iconClicked();
    void onEditingFinished();
    void updateMargins();
    void updateButtonPositions();

    friend class FancyLineEditPrivate;
    FancyLineEditPrivate* d;
};

} // namespace Utils
