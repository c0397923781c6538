#include "engine/wideinputdialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLayout>

#include <memory>

WideInputDialog::WideInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : QInputDialog(parent, flags) {}

QString WideInputDialog::getText(QWidget* parent, const QString& title, const QString& label,
                                 int width, int height, QLineEdit::EchoMode mode,
                                 const QString& text, bool* ok, Qt::WindowFlags flags,
                                 Qt::InputMethodHints hints) {
    auto dialog = std::make_unique<QInputDialog>(parent, flags);
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextValue(text);
    dialog->setTextEchoMode(mode);
    dialog->setInputMethodHints(hints);
    // The prompt makes its layout when it is shown, and that layout holds
    // it at its preferred height: the caller's size is applied once it is up.
    const QSize size(width > 0 ? width : 500, height > 0 ? height : 100);
    dialog->resize(size);
    QInputDialog* shown = dialog.get();
    QTimer::singleShot(0, shown, [shown, size] {
        if (shown->layout()) shown->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        shown->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        shown->resize(size);
    });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (ok) *ok = accepted;
    if (!accepted) return QString();
    // An accepted empty field is an empty text, told apart from a cancel.
    const QString value = dialog->textValue();
    return value.isNull() ? QString(QLatin1String("")) : value;
}
