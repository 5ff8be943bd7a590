#pragma once

class Data;
class DataStorage;
class BleManager;

// The program's three long-lived singletons, made once by the composition root before the first
// screen is built. Screens get them (and the other services) through the Services struct they
// are built with; these pointers are for the code wired through them by name.
namespace home {
inline Data* data = nullptr;
inline DataStorage* dataStorage = nullptr;
inline BleManager* bleManager = nullptr;
} // namespace home
