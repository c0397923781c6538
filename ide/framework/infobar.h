// Non-modal notices shown above a window's content: InfoBarEntry is one
// notice, InfoBar the notices of one owner with the ids it must not show
// again. Ids suppressed for good are process-wide and kept in the
// application settings under "SuppressedWarnings".
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>

#include "framework/id.h"

class QSettings;
class QWidget;

namespace Core {

class InfoBarEntry {
  public:
    enum GlobalSuppressionMode { GlobalSuppressionDisabled, GlobalSuppressionEnabled };

    InfoBarEntry(Id id, const QString& infoText,
                 GlobalSuppressionMode globalSuppression = GlobalSuppressionDisabled);

    using CallBack = std::function<void()>;
    void setCustomButtonInfo(const QString& buttonText, CallBack callBack);
    void setCancelButtonInfo(CallBack callBack);
    void setCancelButtonInfo(const QString& cancelButtonText, CallBack callBack);
    void removeCancelButton();

    using DetailsWidgetCreator = std::function<QWidget*()>;
    void setDetailsWidgetCreator(const DetailsWidgetCreator& creator);

  private:
    friend class InfoBar;
    friend class InfoBarDisplay;

    Id m_id;
    QString m_infoText;
    QString m_buttonText;
    CallBack m_buttonCallBack;
    QString m_cancelButtonText;
    CallBack m_cancelButtonCallBack;
    GlobalSuppressionMode m_globalSuppression;
    DetailsWidgetCreator m_detailsWidgetCreator;
    bool m_useCancelButton = true;
};

class InfoBar : public QObject {
    Q_OBJECT

  public:
    void addInfo(const InfoBarEntry& info);
    void removeInfo(Id id);
    bool containsInfo(Id id) const;
    void suppressInfo(Id id);
    bool canInfoBeAdded(Id id) const;
    void enableInfo(Id id);
    void clear();
    const QList<InfoBarEntry>& entries() const { return m_infoBarEntries; }

    static void globallySuppressInfo(Id id);
    static void globallyUnsuppressInfo(Id id);
    static void clearGloballySuppressed();
    static bool anyGloballySuppressed();
    static void initialize(QSettings* settings);

  signals:
    void changed();

  private:
    static void writeGloballySuppressedToSettings();

    QList<InfoBarEntry> m_infoBarEntries;
    QSet<Id> m_suppressed;
};

} // namespace Core
