#pragma once

// For tests of a form's object names, which are part of its interface: code and tests look
// objects up by them, and settings and saved window state key on them.
#include <QByteArray>
#include <QList>
#include <QObject>

#include <gtest/gtest.h>

#include <span>

namespace kelvane::test_support {

/// An object that a form must hold: its object name and the class it is, or derives from.
struct FormObject
{
    const char* name;
    const char* class_name;
};

/// The form's own objects under `parent`: widgets of this program's classes are taken, but not
/// entered, since what they hold is their own form's.
inline void collect_form_objects(const QObject* parent, QList<const QObject*>& objects)
{
    for ( const QObject* child : parent->children() )
    {
        objects << child;
        if ( !child->isWidgetType() ||
             !QByteArray(child->metaObject()->className()).startsWith("kelvane::") )
            collect_form_objects(child, objects);
    }
}

/// Each object of `table` is in the form of `root` exactly once, under its name and of its class.
inline void expect_form_objects(const QObject& root, std::span<const FormObject> table)
{
    QList<const QObject*> objects;
    collect_form_objects(&root, objects);
    for ( const FormObject& row : table )
    {
        QList<const QObject*> named;
        for ( const QObject* object : objects )
            if ( object->objectName() == QLatin1String(row.name) )
                named << object;
        EXPECT_EQ(named.size(), 1) << row.name;
        if ( named.size() != 1 )
            continue;
        EXPECT_TRUE(named.front()->inherits(row.class_name))
            << row.name << " is a " << named.front()->metaObject()->className() << ", not a "
            << row.class_name;
    }
}

} // namespace kelvane::test_support
