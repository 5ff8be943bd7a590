#pragma once
#include "settings_keys.h"

#include <QString>

class KeyValueStore;

// Where the session logs go: the folder the user chose (saved under "sessionFolder"), or the
// "sessions" folder of the data directory.
namespace session_folder {

inline const QString& kKey = settings::kSessionFolder;

// `dataDirectory` empty: the platform's application data directory.
[[nodiscard]] QString defaultFolder(const QString& dataDirectory);
// The saved folder when it is an absolute path; the default otherwise.
[[nodiscard]] QString current(const KeyValueStore& store, const QString& dataDirectory);
// Saves the user's choice; an empty `folder` goes back to the default.
bool save(KeyValueStore& store, const QString& folder);

} // namespace session_folder
