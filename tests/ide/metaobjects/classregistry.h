// The IDE classes whose meta-objects the tables describe, by the name the
// tables use. Each IDE directory's classes are listed in a file of their own
// (registry_*.cpp), so that headers of different directories never meet in
// one translation unit. A class that is not built yet has no line; its table
// is listed as pending (see metaobjects_test.cpp).
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QString>

void addMetaObjects_common(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_data(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_editor(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_engine(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_filters(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_framework(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_graphicspage(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_help(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_import(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_packages(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_pages(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_preferences(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_profiler(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_projectview(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_search(QHash<QString, const QMetaObject*>& all);
void addMetaObjects_shell(QHash<QString, const QMetaObject*>& all);

inline const QHash<QString, const QMetaObject*>& ideMetaObjects() {
    static const QHash<QString, const QMetaObject*> all = [] {
        QHash<QString, const QMetaObject*> all;
        addMetaObjects_common(all);
        addMetaObjects_data(all);
        addMetaObjects_editor(all);
        addMetaObjects_engine(all);
        addMetaObjects_filters(all);
        addMetaObjects_framework(all);
        addMetaObjects_graphicspage(all);
        addMetaObjects_help(all);
        addMetaObjects_import(all);
        addMetaObjects_packages(all);
        addMetaObjects_pages(all);
        addMetaObjects_preferences(all);
        addMetaObjects_profiler(all);
        addMetaObjects_projectview(all);
        addMetaObjects_search(all);
        addMetaObjects_shell(all);
        return all;
    }();
    return all;
}
