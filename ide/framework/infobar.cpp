/*
 * Keeps the notices of one bar and the ids that must stay away. addInfo() checks nothing itself,
 * so a caller asks canInfoBeAdded() first. Suppression has two levels: m_suppressed lasts as long
 * as its bar, while globallySuppressed is shared by every bar and written to the settings after
 * each change. initialize() has to come before the global calls, since it replaces the shared set
 * with the stored one.
 */
#include "framework/infobar.h"

#include <QtCore/QSettings>

namespace Core {

namespace {
QSet<Id> globallySuppressed;
// Null until initialize(); without settings, global suppression still works but lasts for this
// process only.
QSettings* m_settings = nullptr;
const char suppressedWarningsKey[] = "SuppressedWarnings";
} // namespace

InfoBarEntry::InfoBarEntry(Id id, const QString& infoText, GlobalSuppressionMode globalSuppression)
    : m_id(id), m_infoText(infoText), m_globalSuppression(globalSuppression) {}

void InfoBarEntry::setCustomButtonInfo(const QString& buttonText, CallBack callBack) {
    m_buttonText = buttonText;
    m_buttonCallBack = std::move(callBack);
}

void InfoBarEntry::setCancelButtonInfo(CallBack callBack) {
    m_useCancelButton = true;
    m_cancelButtonCallBack = std::move(callBack);
}

// Also brings the button back after removeCancelButton(). A non-empty text thus always goes with
// m_useCancelButton being true, and InfoBarDisplay relies on that.
void InfoBarEntry::setCancelButtonInfo(const QString& cancelButtonText, CallBack callBack) {
    m_useCancelButton = true;
    m_cancelButtonText = cancelButtonText;
    m_cancelButtonCallBack = std::move(callBack);
}

void InfoBarEntry::removeCancelButton() {
    m_useCancelButton = false;
    m_cancelButtonText.clear();
    m_cancelButtonCallBack = nullptr;
}

void InfoBarEntry::setDetailsWidgetCreator(const DetailsWidgetCreator& creator) {
    m_detailsWidgetCreator = creator;
}

void InfoBar::addInfo(const InfoBarEntry& info) {
    m_infoBarEntries << info;
    emit changed();
}

// Drops every entry with this id and signals only if the size shrank, which spares the views a
// needless rebuild.
void InfoBar::removeInfo(Id id) {
    const int size = m_infoBarEntries.size();
    m_infoBarEntries.erase(std::remove_if(m_infoBarEntries.begin(), m_infoBarEntries.end(),
                                          [id](const InfoBarEntry& e) { return e.m_id == id; }),
                           m_infoBarEntries.end());
    if (size != m_infoBarEntries.size()) emit changed();
}

bool InfoBar::containsInfo(Id id) const {
    return std::any_of(m_infoBarEntries.cbegin(), m_infoBarEntries.cend(),
                       [id](const InfoBarEntry& e) { return e.m_id == id; });
}

void InfoBar::suppressInfo(Id id) {
    removeInfo(id);
    m_suppressed << id;
}

bool InfoBar::canInfoBeAdded(Id id) const {
    return !containsInfo(id) && !m_suppressed.contains(id) && !globallySuppressed.contains(id);
}

// Lifts this bar's own suppression; the removed notice does not come back, and a global
// suppression still holds.
void InfoBar::enableInfo(Id id) {
    m_suppressed.remove(id);
}

// Leaves m_suppressed alone, so closed notices stay closed.
void InfoBar::clear() {
    if (!m_infoBarEntries.isEmpty()) {
        m_infoBarEntries.clear();
        emit changed();
    }
}

void InfoBar::globallySuppressInfo(Id id) {
    globallySuppressed.insert(id);
    writeGloballySuppressedToSettings();
}

void InfoBar::globallyUnsuppressInfo(Id id) {
    globallySuppressed.remove(id);
    writeGloballySuppressedToSettings();
}

void InfoBar::initialize(QSettings* settings) {
    m_settings = settings;
    if (!m_settings) return;
    const QStringList list = m_settings->value(QLatin1String(suppressedWarningsKey)).toStringList();
    QSet<Id> ids;
    for (const QString& name : list) ids.insert(Id::fromString(name));
    globallySuppressed = ids;
}

void InfoBar::clearGloballySuppressed() {
    globallySuppressed.clear();
    if (m_settings) m_settings->setValue(QLatin1String(suppressedWarningsKey), QStringList());
}

bool InfoBar::anyGloballySuppressed() {
    return !globallySuppressed.isEmpty();
}

void InfoBar::writeGloballySuppressedToSettings() {
    if (!m_settings) return;
    QStringList list;
    for (const Id id : qAsConst(globallySuppressed)) list << id.toString();
    m_settings->setValue(QLatin1String(suppressedWarningsKey), list);
}

} // namespace Core
