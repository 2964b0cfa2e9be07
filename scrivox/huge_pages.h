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

// Every thread allocates from the main heap, large blocks too, and what is freed stays in it for
// the next allocations. A run over a big game frees and allocates buffers of tens of megabytes
// in turn; given back to the system and taken anew, each would be faulted in and zeroed again,
// and a helper thread's heap of its own would take its memory outside the huge pages, 4 KiB at a
// time. Small freed blocks are merged into the heap as they come, not kept in lists of their
// own: merging a million of those at once, when a run lets go of its strings, took longer.
// Call before starting any thread; does nothing where the C library has no such settings.
void UseOneLastingHeap();

} // namespace scrivox
