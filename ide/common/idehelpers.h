// Small helpers every part of the IDE calls: display texts of key sequences,
// the system font, a corner notice, native and home-relative forms of paths, the process-wide
// object registry through which the main window, its modes and its pages
// find one another by class, and the handle of the IDE's main engine
// workspace.
#pragma once

#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QKeySequence>

#include <vector>

struct WorkspaceHandle_struct;
class QMenu;
class QWidget;

QString keySequenceText(const QString& sequence, QKeySequence::SequenceFormat format);
QString standardKeyText(QKeySequence::StandardKey key, QKeySequence::SequenceFormat format);
QString keyCodeText(int keyCode, QKeySequence::SequenceFormat format);

QFont systemGeneralFont();

// A fading notice at the corner of the screen.
void showNotification(const QString& text);

// Greys out every entry of a pop-up menu (and of its sub-menus), or makes
// them usable again, while the menu itself stays enabled. Qt closes a
// disabled pop-up at the first mouse press or release it sees, so a menu
// opened by a right-button press and disabled as a whole would vanish when
// the button is released; greyed entries keep it open for the user to read.
void setMenuEntriesEnabled(QMenu* menu, bool enabled);

// A width in pixels meant for a screen of up to 100 dots per inch, grown as
// the widget's text grows on a denser screen, so that what the widget shows
// still fits it there.
int dpiScaledPixels(const QWidget* widget, int pixels);

QString nativeFilePathFromInfo(const QFileInfo& info);
QString nativeFilePath(const QString& path);
QString nativeDirPathFromInfo(const QFileInfo& info);
QString nativeDirPath(const QString& path);
QString tildeHomePath(const QString& path);

// The registry holds at most one object per class, keyed by the exact class
// (the most derived one): the first registration of a class wins while that
// object lives. It owns nothing; an object leaves it when destroyed.
void registerObject(QObject* object);
std::vector<QObject*> registeredObjects();

namespace idehelpers_detail {
QObject* registeredObjectForKey(const char* classNameKey);
}

// The registered object whose class has the given name: how a library finds
// an object of a class that lives in a library above it (the registry's own
// lookup compares the class's name pointer).
QObject* registeredObjectNamed(const char* className);

template <class T> inline T* findRegisteredObject() {
    return qobject_cast<T*>(
        idehelpers_detail::registeredObjectForKey(T::staticMetaObject.className()));
}

void setMainWorkspace(WorkspaceHandle_struct* workspace);
WorkspaceHandle_struct* mainWorkspace();
