/* borlndmm.dll: the shared memory manager. A private growable Win32 heap,
 * made when the library is attached to the process; every block is counted
 * so that tests can see that the program's allocations arrive here.
 *
 * Each block carries a small header of ours before the address handed out:
 * a mark that says the block is allocated and a serial number that no
 * other allocation shares. FreeMem wipes both before the heap takes the
 * block back, so the program can tell a block someone freed (even one the
 * heap has since handed out again) from the block it allocated, whatever
 * the block's own bytes still say. */
#define TESSARIN_SHAREMEM_BUILD
#include "sharemem/ShareMem.h"

#include <windows.h>

/* The header keeps the heap's alignment (two pointers) for the block. */
typedef union {
  struct {
    DWORD mark;
    LONG serial;
  } fields;
  void* align[2];
} BlockHeader;

#define LIVE_MARK 0x4B4C4256u /* "VBLK" */

static HANDLE g_heap;
static volatile LONG g_blockCount;
static volatile LONG g_serial;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  if (reason == DLL_PROCESS_ATTACH) {
    g_heap = HeapCreate(0, 0, 0);
    return g_heap != NULL; /* the program does not start without its heap */
  }
  if (reason == DLL_PROCESS_DETACH && reserved == NULL && g_heap != NULL) {
    /* Unloaded by FreeLibrary: nobody can hold a block any more. At process
     * exit (reserved non-null) the heap is left to the system, since other
     * modules may still release blocks while they detach. */
    HeapDestroy(g_heap); /* result irrelevant: the library is going away */
    g_heap = NULL;
  }
  return TRUE;
}

/* Returns the header of a block handed out, or null when the block is not
 * a live block of ours. */
static BlockHeader* HeaderOf(const void* block) {
  BlockHeader* header = (BlockHeader*)block - 1;
  return header->fields.mark == LIVE_MARK ? header : NULL;
}

/* Marks a block of the heap as allocated, with a new serial number. */
static void* HandOut(BlockHeader* header) {
  LONG serial;
  do {
    serial = InterlockedIncrement(&g_serial);
  } while (serial == 0); /* 0 says "not a live block" */
  header->fields.mark = LIVE_MARK;
  header->fields.serial = serial;
  return header + 1;
}

void* GetMem(size_t size) {
  BlockHeader* header;
  if (size > (size_t)-1 - sizeof(BlockHeader)) return NULL;
  header = (BlockHeader*)HeapAlloc(g_heap, 0, sizeof(BlockHeader) + (size ? size : 1));
  if (!header) return NULL;
  InterlockedIncrement(&g_blockCount);
  return HandOut(header);
}

int FreeMem(void* block) {
  BlockHeader* header;
  if (block == NULL) return 0;
  header = HeaderOf(block);
  if (!header) return 1; /* freed already, or never ours */
  header->fields.mark = 0;
  header->fields.serial = 0;
  if (!HeapFree(g_heap, 0, header)) return 1;
  InterlockedDecrement(&g_blockCount);
  return 0;
}

void* ReallocMem(void* block, size_t size) {
  BlockHeader* header;
  BlockHeader* moved;
  if (block == NULL) return GetMem(size);
  header = HeaderOf(block);
  if (!header || size > (size_t)-1 - sizeof(BlockHeader)) return NULL;
  /* Unmarked while the heap may move it: a block left behind is not live. */
  header->fields.mark = 0;
  moved = (BlockHeader*)HeapReAlloc(g_heap, 0, header, sizeof(BlockHeader) + (size ? size : 1));
  if (!moved) {
    header->fields.mark = LIVE_MARK; /* unchanged, serial and all */
    return NULL;
  }
  return HandOut(moved);
}

size_t AllocMemCount(void) { return (size_t)g_blockCount; }

unsigned long MemBlockSerial(const void* block) {
  const BlockHeader* header = block ? HeaderOf(block) : NULL;
  return header ? (unsigned long)header->fields.serial : 0;
}
