# The native call thunk: see checked_call.h. 32-bit, AT&T syntax.
    .text
    .globl _checkedCall, _checkedCallRecover
    .extern _checkedCallHandler

# void __cdecl checkedCall(CallFrame* frame)
_checkedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %esi
    # An exception registration record: next, handler, then what the handler
    # needs to resume here: the frame and this thunk's EBP.
    pushl %ebp
    pushl %esi
    pushl $_checkedCallHandler
    pushl %fs:0
    movl %esp, %fs:0
    # A red zone of 68 KB between the record and the routine's stack, touched
    # a page at a time as the stack grows: a damaged routine that moves its
    # stack pointer up (a wrong "sub esp", a "ret N" of up to 64 KB) lands in
    # the zone, not on the record or the host's frames, so its faults and
    # runaways are still caught.
    movl $17, %ecx
4:  subl $4096, %esp
    orl $0, (%esp)
    decl %ecx
    jnz 4b
    movl %esp, 116(%esi)
    movl %ebp, 120(%esi)
    # Calls nest (the host guards its own work and calls the library inside
    # that): the frame of the call around this one is restored at the end.
    movl _currentCallFrame, %eax
    movl %eax, 132(%esi)
    movl %esi, _currentCallFrame
    fnstcw 124(%esi)
    fninit
    fldcw 24(%esi)
    cld
    # Arguments, last first.
    movl 4(%esi), %ecx
1:  testl %ecx, %ecx
    jz 2f
    pushl 4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl (%esi), %eax
    movl $0x1B1B1B1B, %ebx
    movl $0x3D3D3D3D, %edi
    movl $0x4E4E4E4E, %ebp
    movl $0x2C2C2C2C, %esi
    # Scratch registers point into the lowest 64 KB, which no process maps:
    # a damaged routine writing through them faults instead of hitting memory.
    movl $0x0000A5A5, %ecx
    movl $0x0000A5A5, %edx
    call *%eax
    # Record what the routine left behind before anything disturbs it.
    movl _currentCallFrame, %ecx
    movl %eax, 32(%ecx)
    movl %ebx, 40(%ecx)
    movl %esi, 44(%ecx)
    movl %edi, 48(%ecx)
    movl %ebp, 52(%ecx)
    movl %esp, %eax
    subl 116(%ecx), %eax
    movl %eax, 36(%ecx)
    pushfl
    popl 56(%ecx)
    fnstenv 60(%ecx)
    fstl 88(%ecx)
    movl 116(%ecx), %esp
    addl $69632, %esp
    movl 120(%ecx), %ebp
    jmp 3f

# The exception handler resumes here, with ESP at the registration record
# (whose third word is the frame) and EBP the thunk's own.
_checkedCallRecover:
    movl 8(%esp), %ecx
    movl $1, 96(%ecx)
3:  fninit
    cld
    fldcw 124(%ecx)
    movl 132(%ecx), %eax
    movl %eax, _currentCallFrame
    popl %fs:0
    addl $12, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .bss
    .globl _currentCallFrame
    .balign 4
_currentCallFrame:
    .long 0
