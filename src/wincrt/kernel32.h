/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The kernel32 calls the library is written on, declared by hand so that
   no Windows header is needed. DWORD is 32 bits on both Windows targets. */
#ifndef WINCRT_KERNEL32_H
#define WINCRT_KERNEL32_H

#include <stddef.h>

/* Binds stream input and output, the read-ahead thread, page allocation and process exit directly
   to the system. The types and values must match the system's binary interface, since no Windows
   header checks them. */
typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;

/* On 32-bit x86 the callee pops the arguments, so a declaration without this would unbalance the
   stack; thread start routines need it too. */
#define WINAPI __stdcall
#define IMPORT __declspec(dllimport)

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define PAGE_READWRITE 0x04

#define FILE_TYPE_UNKNOWN 0
#define FILE_TYPE_DISK 1
#define FILE_TYPE_CHAR 2
#define FILE_TYPE_PIPE 3

#define ERROR_INVALID_HANDLE 6
#define ERROR_HANDLE_EOF 38
#define ERROR_BROKEN_PIPE 109
#define ERROR_NO_DATA 232
#define ERROR_PIPE_NOT_CONNECTED 233
#define ERROR_MORE_DATA 234

#define INFINITE 0xffffffff
/* Makes CreateThread's stack argument the reserved size; without it, that argument is the size
   committed at the start. */
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

IMPORT HANDLE WINAPI GetStdHandle(DWORD std_handle);
IMPORT DWORD WINAPI GetLastError(void);
IMPORT DWORD WINAPI GetFileType(HANDLE file);
IMPORT BOOL WINAPI GetConsoleMode(HANDLE console, DWORD* mode);
IMPORT BOOL WINAPI ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void* overlapped);
/* Copies bytes without removing them; a NULL buffer of size 0 only tests whether the pipe answers. */
IMPORT BOOL WINAPI PeekNamedPipe(HANDLE pipe, void* buffer, DWORD size, DWORD* read,
                                 DWORD* available, DWORD* left);
IMPORT BOOL WINAPI WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written,
                             void* overlapped);
IMPORT HANDLE WINAPI CreateThread(void* attributes, size_t stack, DWORD(WINAPI* start)(void*),
                                  void* argument, DWORD flags, DWORD* id);
/* With manual_reset 0, a set event stays set until one wait consumes it, so a SetEvent just before
   the wait is not lost. */
IMPORT HANDLE WINAPI CreateEventA(void* attributes, BOOL manual_reset, BOOL initial_state,
                                  const char* name);
IMPORT BOOL WINAPI SetEvent(HANDLE event);
IMPORT DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
IMPORT BOOL WINAPI CloseHandle(HANDLE handle);
IMPORT void WINAPI Sleep(DWORD milliseconds);
IMPORT void* WINAPI VirtualAlloc(void* address, size_t size, DWORD type, DWORD protect);
/* MEM_RELEASE requires size 0 and the exact address VirtualAlloc returned. */
IMPORT BOOL WINAPI VirtualFree(void* address, size_t size, DWORD type);
IMPORT void WINAPI ExitProcess(unsigned int status) __attribute__((noreturn));

#endif
