// A mode of the main window: a full-window page shown by one tab of the mode
// selector, with its display name, icon, optional menu, priority (higher
// stands earlier), id and enabled flag.
#pragma once

#include <QtGui/QIcon>

#include "framework/icontext.h"

class QMenu;

namespace Core {

class IMode : public IContext {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

  public:
    explicit IMode(QObject* parent = nullptr);
    // Deletes the menu; the widget belongs to whoever made it.
    ~IMode() override;

    QString displayName() const { return m_displayName; }
    QIcon icon() const { return m_icon; }
    int priority() const { return m_priority; }
    Id id() const { return m_id; }
    bool isEnabled() const;
    QMenu* menu() const { return m_menu; }

    void setEnabled(bool enabled);
    void setDisplayName(const QString& displayName) { m_displayName = displayName; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    void setPriority(int priority) { m_priority = priority; }
    void setId(Id id) { m_id = id; }
    void setMenu(QMenu* menu) { m_menu = menu; }

  signals:
    void enabledStateChanged(bool enabled);

  private:
    QString m_displayName;
    QIcon m_icon;
    QMenu* m_menu = nullptr;
    int m_priority = -1;
    Id m_id;
    bool m_isEnabled = true;
};

} // namespace Core
