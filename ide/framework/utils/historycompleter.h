// A completer over the texts once entered into a line edit, newest first,
// kept in the application settings under "CompleterHistory/" + a key. Its
// popup has a remove icon at the trailing edge of every row.
#pragma once

#include <QtWidgets/QCompleter>

class QSettings;

namespace Utils {

namespace Internal {
class HistoryCompleterPrivate;
}

class HistoryCompleter : public QCompleter {
    Q_OBJECT

  public:
    static void setSettings(QSettings* settings);
    HistoryCompleter(const QString& historyKey, QObject* parent = nullptr);
    ~HistoryCompleter() override;

    bool removeHistoryItem(int index);
    QString historyItem() const;
    int historySize() const;
    int maximalLines() const;
    void setMaximalLines(int numberOfLines);
    static bool hasHistory(const QString& historyKey);

  public slots:
    void clearHistory();
    void addEntry(const QString& str);

  private:
    Internal::HistoryCompleterPrivate* d;
};

} // namespace Utils
