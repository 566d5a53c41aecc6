# The 64 entries a service table may have that the host does not offer: each
# pushes its slot number and reports the call, which stops the run.
    .text
    .globl _forbiddenServiceStubs
    .extern _forbiddenServiceCalled
    .balign 16
_forbiddenServiceStubs:
    .set slot, 0
    .rept 64
    .balign 16
    pushl $slot
    call _forbiddenServiceCalled
    .set slot, slot + 1
    .endr
