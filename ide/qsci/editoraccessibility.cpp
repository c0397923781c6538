#include "qsci/editoraccessibility.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>

#include "qsci/qsciscintillaext.h"

namespace {

// The interface of an editor while no assistive client is active.
class PlainEditorAccessible : public QAccessibleWidget {
  public:
    explicit PlainEditorAccessible(QWidget* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText) {}
};

// Set by the activation observer: the platform reports an assistive
// client's arrival through QAccessible::setActive.
bool activated = false;

bool clientActive() {
    return activated || QAccessible::isActive();
}

// Asked before the component's factory (factories installed later are
// asked first); a null answer lets the component's factory answer.
QAccessibleInterface* editorInterface(const QString& className, QObject* object) {
    if (clientActive() || className != QLatin1String("QsciScintillaExt")) return nullptr;
    auto* editor = qobject_cast<QsciScintillaExt*>(object);
    return editor ? new PlainEditorAccessible(editor) : nullptr;
}

class ActivationWatch : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        activated = active;
        if (!active) return;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!qobject_cast<QsciScintillaExt*>(widget)) continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            if (dynamic_cast<PlainEditorAccessible*>(iface))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
};

} // namespace

void installEditorAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(editorInterface);
        // Lives as long as the process, as the observer list does; a static
        // object, so that nothing of it is left unfreed at the end.
        static ActivationWatch watch;
        QAccessible::installActivationObserver(&watch);
        return true;
    }();
    (void)installed;
}
