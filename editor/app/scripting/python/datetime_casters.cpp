/*
 * Converts QDate, QTime and QDateTime to and from Python's datetime objects through the C
 * interface of the datetime module. Each load and cast first makes sure that the interface belongs
 * to the running interpreter, because the check and construction macros read it through a global
 * pointer. Loads answer false for an object of another type, while casts raise the pending Python
 * error.
 */
#include "editor/app/scripting/python/casters.hpp"

#include <datetime.h>

namespace kelvane::app::scripting::python {

namespace {

/// The datetime interface belongs to one interpreter: it is imported again after a restart,
/// as the old pointer refers to the finalised interpreter's objects.
void ensure_datetime_api()
{
    // Generations count from 1 once an interpreter has started, so 0 forces the first import.
    static int imported_in = 0;
    if ( imported_in == interpreter::generation() && PyDateTimeAPI )
        return;
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    // Throwing before the generation is recorded lets the next call try the import again.
    if ( !PyDateTimeAPI )
        throw pybind11::error_already_set();
    imported_in = interpreter::generation();
}

QDate date_of(PyObject* obj)
{
    return QDate(PyDateTime_GET_YEAR(obj), PyDateTime_GET_MONTH(obj), PyDateTime_GET_DAY(obj));
}

QTime time_of_datetime(PyObject* obj)
{
    // Qt keeps milliseconds, so the rest is cut off: 123456 microseconds become 123 ms, and go
    // back as 123000.
    return QTime(PyDateTime_DATE_GET_HOUR(obj), PyDateTime_DATE_GET_MINUTE(obj),
                 PyDateTime_DATE_GET_SECOND(obj), PyDateTime_DATE_GET_MICROSECOND(obj) / 1000);
}

QTime time_of_time(PyObject* obj)
{
    return QTime(PyDateTime_TIME_GET_HOUR(obj), PyDateTime_TIME_GET_MINUTE(obj),
                 PyDateTime_TIME_GET_SECOND(obj), PyDateTime_TIME_GET_MICROSECOND(obj) / 1000);
}

// Passes the new reference on to the caller. A null result means that Python has set an error, as
// for an invalid QDate, whose year 0 is out of Python's range.
pybind11::handle checked(PyObject* result)
{
    if ( !result )
        throw pybind11::error_already_set();
    return result;
}

} // namespace

} // namespace kelvane::app::scripting::python

namespace pybind11::detail {

using namespace kelvane::app::scripting::python;

bool type_caster<QDate>::load(handle src, bool)
{
    ensure_datetime_api();
    // A datetime passes too, being a subclass of date; its time of day is dropped.
    if ( !src || !PyDate_Check(src.ptr()) )
        return false;
    value = date_of(src.ptr());
    return true;
}

handle type_caster<QDate>::cast(const QDate& src, return_value_policy, handle)
{
    ensure_datetime_api();
    return checked(PyDate_FromDate(src.year(), src.month(), src.day()));
}

bool type_caster<QTime>::load(handle src, bool)
{
    ensure_datetime_api();
    if ( !src )
        return false;
    // Python's time and datetime are unrelated classes with separate accessors, so each needs its
    // own check and reader.
    if ( PyTime_Check(src.ptr()) )
        value = time_of_time(src.ptr());
    else if ( PyDateTime_Check(src.ptr()) )
        value = time_of_datetime(src.ptr());
    else
        return false;
    return true;
}

handle type_caster<QTime>::cast(const QTime& src, return_value_policy, handle)
{
    ensure_datetime_api();
    return checked(PyTime_FromTime(src.hour(), src.minute(), src.second(), src.msec() * 1000));
}

bool type_caster<QDateTime>::load(handle src, bool)
{
    ensure_datetime_api();
    // A plain date is refused here, as it has no time fields to read.
    if ( !src || !PyDateTime_Check(src.ptr()) )
        return false;
    value = QDateTime(date_of(src.ptr()), time_of_datetime(src.ptr()));
    return true;
}

handle type_caster<QDateTime>::cast(const QDateTime& src, return_value_policy, handle)
{
    ensure_datetime_api();
    QDate date = src.date();
    QTime time = src.time();
    return checked(PyDateTime_FromDateAndTime(date.year(), date.month(), date.day(), time.hour(),
                                              time.minute(), time.second(), time.msec() * 1000));
}

} // namespace pybind11::detail
