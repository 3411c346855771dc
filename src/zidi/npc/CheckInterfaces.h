#pragma once
#include "engine/scene/GameObject.h"

namespace ZIDI {

// What a touched level object is, as the player's contact handling asks it.
enum class CheckObstacleType {
    None = 0,
    Roadblock = 1,
    Oiltank = 2,
    Wheel = 3,
    Car = 4,
    Motor = 5,
    PoliceCar = 6,
    Accelerate = 7,
    AccelerationRoad = 8,
};

enum class CheckPointType {
    None = 0,
    EndLine = 1,
    PoliceBullet = 2,
};

// The answers may act on the object (a pad vanishes, a car is taken, a wheel
// stops), so ask once per contact.
class ICheckPoint {
public:
    virtual ~ICheckPoint() = default;
    virtual CheckPointType GetCheckPointType() = 0;
};

class ICheckObstacle {
public:
    virtual ~ICheckObstacle() = default;
    virtual CheckObstacleType GetCheckObstacleType() = 0;
};

class IAddSpeed {
public:
    virtual ~IAddSpeed() = default;
    virtual float IGetSpeedNum() = 0;
};

// The first component implementing T on `object` or, failing that, on its
// nearest ancestor that has one. Colliders often sit on a child of the object
// that carries the behaviour, hence the walk upwards.
template <class T>
T* FindInParents(Engine::GameObject& object) {
    return object.GetComponentInParent<T>();
}

}  // namespace ZIDI
