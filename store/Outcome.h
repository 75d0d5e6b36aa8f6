#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>
#include <type_traits>
#include <utility>

namespace larderwick {

// The result of an operation that can fail: a value, or the reason it could
// not be had, in words a person can read.
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome Failure(QString reason) { return Outcome(std::move(reason), 0); }
    // The failure of another operation, handed on as it is:
    // `if (!read) return read;`. Only a failure may be handed on.
    template <typename U>
    requires(!std::is_same_v<U, T>) Outcome(const Outcome<U>& failed) : reason_(failed.Reason())
    {
        Q_ASSERT(!failed.Ok());
    }

    explicit operator bool() const { return value_.has_value(); }
    bool Ok() const { return value_.has_value(); }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    const QString& Reason() const { return reason_; }

private:
    Outcome(QString reason, int) : reason_(std::move(reason)) {}
    std::optional<T> value_;
    QString reason_;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    // As for Outcome<T>: a failure of another operation, handed on.
    template <typename U>
    requires(!std::is_void_v<U>) Outcome(const Outcome<U>& failed) : ok_(false), reason_(failed.Reason())
    {
        Q_ASSERT(!failed.Ok());
    }
    static Outcome Failure(QString reason)
    {
        Outcome o;
        o.ok_ = false;
        o.reason_ = std::move(reason);
        return o;
    }

    explicit operator bool() const { return ok_; }
    bool Ok() const { return ok_; }
    const QString& Reason() const { return reason_; }

private:
    bool ok_ = true;
    QString reason_;
};

} // namespace larderwick
