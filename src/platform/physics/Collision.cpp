/*
 * Reads a contact's tag through `gameObject`, which must not be null.
 */
#include "platform/physics/Collision.h"

#include "platform/GameObject.h"

const std::string& Collision::Tag() const { return gameObject->Tag(); }
