#pragma once
// The "user data" that requests carry back to their handlers: any value, most
// often a pointer to the requester, so handlers can tell their own loads apart.

#include <any>

namespace Framework {

using UserData = std::any;

// The pointer held by `userData` when it holds a T*, else none.
template <class T>
T* UserDataAs(const UserData& userData) {
    if (const auto* p = std::any_cast<T*>(&userData))
        return *p;
    return nullptr;
}

// True when `userData` holds exactly the pointer `requester`.
template <class T>
bool IsUserData(const UserData& userData, const T* requester) {
    if (const auto* p = std::any_cast<T*>(&userData))
        return *p == requester;
    if (const auto* p = std::any_cast<const T*>(&userData))
        return *p == requester;
    return false;
}

}  // namespace Framework
