#pragma once

#include <QString>

#include <optional>
#include <utility>

// A value, or the description of why there is none. A value converts implicitly; a failure is
// always made by name, so that the two can never be told apart by position only.
template <typename T> class Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}

    static Expected failure(QString description)
    {
        Expected failed;
        failed.m_error = std::move(description);
        return failed;
    }

    bool hasValue() const { return m_value.has_value(); }
    explicit operator bool() const { return hasValue(); }
    // Only for an Expected that has a value.
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // Empty when there is a value.
    const QString& error() const { return m_error; }

private:
    Expected() = default;

    std::optional<T> m_value;
    QString m_error;
};
