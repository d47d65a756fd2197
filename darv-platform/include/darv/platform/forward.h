/*
 * Names platform types so that other headers need no full definitions.
 */
#pragma once

namespace darv::platform {

class Environment;
class ProcessRunner;
struct UserFolders;
struct ProcessOutput;
enum class Appearance;

} // namespace darv::platform
