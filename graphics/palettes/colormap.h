// One colour palette in memory: its name, its category and, for each colour
// count it offers, a list of that many colour texts. Copies share one record.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ovgraphics {

class ColormapData : public QSharedData {
  public:
    QString name;
    QHash<int, QStringList> lists;
    QString category;
};

class Colormap {
  public:
    Colormap();

    const QString& name() const { return d->name; }
    void setName(const QString& name) { d->name = name; }
    const QString& category() const { return d->category; }
    void setCategory(const QString& category) { d->category = category; }
    const QHash<int, QStringList>& lists() const { return d->lists; }
    bool hasList(int count) const { return d->lists.contains(count); }
    void setList(int count, const QStringList& colours) { d->lists.insert(count, colours); }

  private:
    QSharedDataPointer<ColormapData> d;
};

} // namespace ovgraphics
