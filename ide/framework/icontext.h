// Contexts: ordered lists of ids that say which commands are live. A context
// object pairs one widget with a context; when the focus is in that widget
// (or below it) its context becomes part of the current one.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

#include "framework/id.h"

namespace Core {

class Context {
  public:
    Context() = default;
    explicit Context(Id c1) { add(c1); }
    Context(Id c1, Id c2) {
        add(c1);
        add(c2);
    }
    Context(Id c1, Id c2, Id c3) {
        add(c1);
        add(c2);
        add(c3);
    }

    using const_iterator = QList<Id>::const_iterator;
    const_iterator begin() const { return m_ids.begin(); }
    const_iterator end() const { return m_ids.end(); }
    int size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    Id at(int i) const { return m_ids.at(i); }
    bool contains(Id id) const { return m_ids.contains(id); }
    int indexOf(Id id) const { return m_ids.indexOf(id); }
    void removeAt(int i) { m_ids.removeAt(i); }
    void prepend(Id id) { m_ids.prepend(id); }
    void add(const Context& other) { m_ids += other.m_ids; }
    void add(Id id) { m_ids.append(id); }
    bool operator==(const Context& other) const { return m_ids == other.m_ids; }
    bool operator!=(const Context& other) const { return m_ids != other.m_ids; }
    const QList<Id>& ids() const { return m_ids; }

  private:
    QList<Id> m_ids;
};

class IContext : public QObject {
    Q_OBJECT

  public:
    explicit IContext(QObject* parent = nullptr) : QObject(parent) {}

    virtual Context context() const { return m_context; }
    virtual QWidget* widget() const { return m_widget; }
    using HelpIdCallback = std::function<void(const QString&)>;
    // Calls back with the help id; an empty callback throws
    // std::bad_function_call to the caller.
    virtual void contextHelpId(const HelpIdCallback& callback) const;

    virtual void setContext(const Context& context) { m_context = context; }
    virtual void setWidget(QWidget* widget) { m_widget = widget; }
    virtual void setContextHelpId(const QString& id) { m_contextHelpId = id; }

  protected:
    Context m_context;
    QPointer<QWidget> m_widget;
    QString m_contextHelpId;
};

} // namespace Core

Q_DECLARE_METATYPE(Core::Context)
