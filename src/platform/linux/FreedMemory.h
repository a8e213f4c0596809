#pragma once

// Gives the pages of freed memory back to the system. glibc keeps the top of its heaps and, once
// a big block has been freed, serves the next ones from the heap instead of fresh mappings: a
// freed multi-megabyte buffer (the to-do file's document after each save) stays in the process.
namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
