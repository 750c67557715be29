// The C++ value inside an instance of one of the module's classes. An object
// made by `Table.__new__(Table)` alone never ran __init__ and holds no value;
// pybind11 would hand out uninitialised memory for it, so every use goes
// through here and such an object raises TypeError instead.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <typeinfo>
#include <utility>

namespace halvane {

// The Python type of T, looked up once: the collector asks for it at every
// table it visits. Called only once the module has bound T.
template <class T>
const pybind11::detail::type_info* boundType() {
    static const pybind11::detail::type_info* const type = pybind11::detail::get_type_info(typeid(T));
    return type;
}

// The value of `object` if it is a T that __init__ made, else null.
template <class T>
T* initialisedOrNull(pybind11::handle object) {
    const pybind11::detail::type_info* type = boundType<T>();
    if (!PyObject_TypeCheck(object.ptr(), type->type)) return nullptr;
    auto held = reinterpret_cast<pybind11::detail::instance*>(object.ptr())->get_value_and_holder(type);
    return held.holder_constructed() ? held.template value_ptr<T>() : nullptr;
}

// The value of `object`, which must be a T that __init__ made.
template <class T>
T& initialised(pybind11::handle object) {
    if (T* value = initialisedOrNull<T>(object)) return *value;
    PyTypeObject* type = boundType<T>()->type;
    std::string name = type->tp_name;
    if (PyObject_TypeCheck(object.ptr(), type))
        throw pybind11::type_error("this " + name + " was made by __new__ alone and holds no value");
    throw pybind11::type_error("expected a " + name + ", not " + Py_TYPE(object.ptr())->tp_name);
}

// A method on `T&` as pybind11 binds it, taking its object through
// initialised() so that an object __init__ never made raises TypeError.
template <class T, class Result, class... Args>
auto method(Result (*function)(T&, Args...)) {
    using Value = std::remove_const_t<T>;
    return [function](pybind11::handle self, Args... args) -> Result {
        return function(initialised<Value>(self), std::forward<Args>(args)...);
    };
}

}  // namespace halvane
