#pragma once

// An object that takes the results of work it started only while it is present. Screens are one,
// from the moment the navigator shows them until they are removed; the work that serves them lives
// below the screens and knows them only as this.
class Presence {
public:
    virtual bool isShown() const = 0;

protected:
    ~Presence() = default;
};
