// BoundSetting: a setting value of the interface that lives in the program's configuration. Until the
// program binds it to the configuration's field it holds its own value (the default it was built with),
// so panels and tests work without a configuration; once bound, every read and write goes to that field,
// and what the user changes here is what the configuration saves.
// Ownership: borrows the bound field, which must outlive it (the configuration lives to process exit).
// A copy of a bound setting is bound to the same field; a copy of an unbound one gets its own value.
// Errors: none. Threading: main thread only, like the configuration.
#pragma once

template <typename T>
class BoundSetting {
public:
    BoundSetting(const T& initial = T{}) : own_(initial) {}  // implicit: a plain default in a field list
    BoundSetting(const BoundSetting& o) : own_(o.get()), at_(o.bound() ? o.at_ : &own_) {}
    BoundSetting& operator=(const BoundSetting& o) {
        if (this != &o) {
            own_ = o.get();
            at_ = o.bound() ? o.at_ : &own_;
        }
        return *this;
    }
    BoundSetting& operator=(const T& value) {
        *at_ = value;
        return *this;
    }
    template <typename U>
    BoundSetting& operator+=(const U& step) {
        *at_ += step;
        return *this;
    }

    void bind(T& field) { at_ = &field; }
    bool bound() const { return at_ != &own_; }

    const T& get() const { return *at_; }
    T& ref() { return *at_; }
    operator const T&() const { return *at_; }

private:
    T own_;
    T* at_ = &own_;
};
