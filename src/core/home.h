#pragma once

class Data;
class DataStorage;
class BleManager;

// The program's long-lived singletons, made once by the composition root before the first
// screen is built and reached from the screens through these pointers.
namespace home {
inline Data* data = nullptr;
inline DataStorage* dataStorage = nullptr;
inline BleManager* bleManager = nullptr;
} // namespace home
