/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The kernel32 calls the library is written on, declared by hand so that
   no Windows header is needed. DWORD is 32 bits on both Windows targets. */
#ifndef WINCRT_KERNEL32_H
#define WINCRT_KERNEL32_H

#include <stddef.h>

typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;

#define WINAPI __stdcall
#define IMPORT __declspec(dllimport)

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define PAGE_READWRITE 0x04

IMPORT HANDLE WINAPI GetStdHandle(DWORD std_handle);
IMPORT BOOL WINAPI ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void* overlapped);
IMPORT BOOL WINAPI PeekNamedPipe(HANDLE pipe, void* buffer, DWORD size, DWORD* read,
                                 DWORD* available, DWORD* left);
IMPORT BOOL WINAPI WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written,
                             void* overlapped);
IMPORT void* WINAPI VirtualAlloc(void* address, size_t size, DWORD type, DWORD protect);
IMPORT BOOL WINAPI VirtualFree(void* address, size_t size, DWORD type);
IMPORT void WINAPI ExitProcess(unsigned int status) __attribute__((noreturn));

#endif
