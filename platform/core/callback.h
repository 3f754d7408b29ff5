// The framework's callback value: an object and a member function bound together. Every setter
// of the framework keeps its own clone, so the caller's value may go away right after.
#pragma once

#include <memory>

namespace hdi::core
{
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void execute() const = 0;
    virtual Callback* clone() const = 0;
};

template <class T> class __Callback : public Callback
{
public:
    using Method = void (T::*)();

    __Callback(T* object, Method method, Method fallback = nullptr)
        : object_(object), method_(method), fallback_(fallback)
    {
    }

    // Does nothing without an object or without a bound member; the second member is used only
    // when the first is null.
    void execute() const override
    {
        if (object_ == nullptr)
        {
            return;
        }
        if (method_ != nullptr)
        {
            (object_->*method_)();
        }
        else if (fallback_ != nullptr)
        {
            (object_->*fallback_)();
        }
    }

    Callback* clone() const override { return new __Callback(*this); }

private:
    T* object_;
    Method method_;
    Method fallback_;
};

// A framework-owned copy of a caller's callback; empty when none was set.
class CallbackSlot
{
public:
    CallbackSlot() = default;
    explicit CallbackSlot(const Callback& cb) : cb_(cb.clone()) {}
    void set(const Callback& cb) { cb_.reset(cb.clone()); }
    void clear() { cb_.reset(); }
    bool isSet() const { return cb_ != nullptr; }
    void operator()() const
    {
        if (cb_)
        {
            cb_->execute();
        }
    }

private:
    std::shared_ptr<Callback> cb_;
};
} // namespace hdi::core
