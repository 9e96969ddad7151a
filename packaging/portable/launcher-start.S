/* The launcher's entry point: the dynamic loader has set up the C library
   (as it does for every program) and jumps here with argc, argv and the
   environment on the stack; main's status goes to exit. */
    .text
    .globl _start
_start:
    xor %ebp, %ebp
    mov (%rsp), %rdi
    lea 8(%rsp), %rsi
    and $-16, %rsp
    call LauncherMain
    mov %eax, %edi
    call exit@PLT
    .section .note.GNU-stack, "", @progbits
