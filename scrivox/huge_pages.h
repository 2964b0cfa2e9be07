#pragma once

namespace scrivox {

// A run over a big game touches hundreds of megabytes of fresh memory. Where the system backs
// memory with huge pages only when asked, every 4 KiB page of it costs a page fault, and on a
// virtual machine those faults take most of the run. The C library asks for huge pages under
// its heap only when its tunable says so at start-up, so this starts the program again, with
// the same arguments and that tunable added, when it is not set yet and the system serves such
// requests. Returns only where it does not restart (other systems, the tunable already set, no
// huge pages, or a restart that fails); the run then goes on as it is.
void RestartWithHugePageHeap(char** argv);

// The extract's helper threads allocate from the main thread's heap: one of their own would take
// its memory outside the huge pages, 4 KiB at a time, and keep what it frees from the main
// thread. Call before starting any thread; does nothing where there is no such choice.
void ShareOneHeap();

} // namespace scrivox
