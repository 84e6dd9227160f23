// The process set up for a program of the project, before anything is opened: the standard
// descriptors and the signals. POSIX in posix/process.cpp, Windows in windows/process.cpp.
#pragma once

namespace korv {

// Guards the standard descriptors and signals before the run: a closed standard descriptor
// is taken by the null device so that no file of the run is opened in its place, and a
// closed pipe or a file-size limit becomes a failed write instead of the process's end. Sets
// up the calculation's arithmetic on the main thread.
void prepareProcess();

}  // namespace korv
