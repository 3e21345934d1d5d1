#pragma once

namespace qasirola::host {

// The crash handler must run even when a thread dies of a stack overflow, and a signal handler
// needs stack to run on: every thread gets a small alternate signal stack of its own. The calling
// thread gets one here; threads started later (by this program or by any library in it) get one
// as they start, through this program's own pthread_create, which hands the thread to the system's
// after wrapping its start routine. Each stack is released when its thread ends.
void useSignalStackOnThisThread();

}  // namespace qasirola::host
