#include "common/idehelpers.h"

#include <QtCore/QDir>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <map>

#include "common/notificationwindow.h"

QString keySequenceText(const QString& sequence, QKeySequence::SequenceFormat format) {
    return QKeySequence::fromString(sequence, QKeySequence::NativeText).toString(format);
}

QString standardKeyText(QKeySequence::StandardKey key, QKeySequence::SequenceFormat format) {
    return QKeySequence(key).toString(format);
}

QString keyCodeText(int keyCode, QKeySequence::SequenceFormat format) {
    return QKeySequence(keyCode).toString(format);
}

int dpiScaledPixels(const QWidget* widget, int pixels) {
    return qRound(pixels * std::max(1.0, widget->logicalDpiX() / 100.0));
}

void setMenuEntriesEnabled(QMenu* menu, bool enabled) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        action->setEnabled(enabled);
        if (QMenu* sub = action->menu()) setMenuEntriesEnabled(sub, enabled);
    }
}

QFont systemGeneralFont() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// The notice window stacks notices shown in a row and deletes itself once it
// has faded out.
void showNotification(const QString& text) {
    (new NotificationWindow)->showNotification(text);
}

QString nativeFilePathFromInfo(const QFileInfo& info) {
    const QString path = info.exists() ? info.absoluteFilePath() : info.filePath();
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString nativeFilePath(const QString& path) {
    return nativeFilePathFromInfo(QFileInfo(path));
}

QString nativeDirPathFromInfo(const QFileInfo& info) {
    const QString path = info.exists() ? info.absolutePath() : info.path();
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString nativeDirPath(const QString& path) {
    return nativeDirPathFromInfo(QFileInfo(path));
}

QString tildeHomePath(const QString& path) {
    static const QString home = QDir::cleanPath(QDir::homePath());
    if (!path.startsWith(home)) return path;
    const QString rest = path.mid(home.size());
    // Only the home directory itself or a path below it: /home/u2 does not
    // lie under /home/u.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')) && home != QLatin1String("/"))
        return path;
    return QLatin1Char('~') + QDir::toNativeSeparators(QDir::cleanPath(QDir::separator() + rest));
}

namespace {

// Never destroyed: objects may leave it while the program's statics go.
std::map<const char*, QObject*>& registry() {
    static auto* objects = new std::map<const char*, QObject*>;
    return *objects;
}

WorkspaceHandle_struct* theMainWorkspace = nullptr;

} // namespace

void registerObject(QObject* object) {
    if (!object) return;
    const char* key = object->metaObject()->className();
    if (!registry().emplace(key, object).second) return;
    // An object leaves the registry when it is destroyed, so that no lookup
    // hands out a dangling pointer and a new object of its class can take
    // its place.
    QObject::connect(object, &QObject::destroyed, [key, object] {
        const auto found = registry().find(key);
        if (found != registry().end() && found->second == object) registry().erase(found);
    });
}

QObject* registeredObjectNamed(const char* className) {
    for (const auto& [key, object] : registry())
        if (qstrcmp(object->metaObject()->className(), className) == 0) return object;
    return nullptr;
}

std::vector<QObject*> registeredObjects() {
    std::vector<QObject*> result;
    result.reserve(registry().size());
    for (const auto& [key, object] : registry()) result.push_back(object);
    return result;
}

QObject* idehelpers_detail::registeredObjectForKey(const char* classNameKey) {
    const auto found = registry().find(classNameKey);
    return found == registry().end() ? nullptr : found->second;
}

void setMainWorkspace(WorkspaceHandle_struct* workspace) {
    theMainWorkspace = workspace;
}

WorkspaceHandle_struct* mainWorkspace() {
    return theMainWorkspace;
}
