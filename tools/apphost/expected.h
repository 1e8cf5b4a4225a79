// A value or the text of the error that prevented it: the app host reports errors as values.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace termlink::apphost {

struct Error {
    std::string message;
};

template <class T>
class Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Error error) : state_(std::move(error)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& Value() { return std::get<0>(state_); }
    const T& Value() const { return std::get<0>(state_); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    const std::string& ErrorMessage() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Error> state_;
};

}  // namespace termlink::apphost
