// The machine the page runs a program on: z80-emulator's Z80 (MIT) over
// 64 KiB of memory, started at the program's start address and stopped by
// halt, a breakpoint or a bound of steps. A program at 0x100 that places
// nothing below it is taken as a CP/M program: address 5 answers the
// console functions 2 and 9 of the BDOS, and returning to address 0 ends
// the run.
import { Z80 } from 'z80-emulator';

const BDOS = 0x0005;

export class Machine {
  // image: {bytes: Uint8Array(65536), used: Uint8Array(65536)}; start: the
  // address execution begins at.
  constructor(image, start) {
    this.memory = new Uint8Array(65536);
    this.memory.set(image.bytes);
    this.output = '';
    this.steps = 0;
    this.stopReason = '';
    const memory = this.memory;
    this.hal = {
      tStateCount: 0,
      readMemory: (a) => memory[a],
      writeMemory: (a, v) => { memory[a] = v; },
      contendMemory: () => {},
      readPort: () => 0xff,
      writePort: () => {},
      contendPort: () => {},
    };
    this.cpu = new Z80(this.hal);
    this.cpu.reset();
    this.cpu.regs.pc = start;
    this.cpu.regs.sp = 0xffff;
    this.cpm = start === 0x100 && !image.used.subarray(0, 0x100).some((u) => u !== 0);
    if (this.cpm) {
      memory[0] = 0x76; // warm boot: halt
      memory[BDOS] = 0xc9; // ret, after the call is answered
      // The return address of the CCP: the program's final ret ends at 0.
      this.cpu.regs.sp = 0xfffe;
      memory[0xfffe] = 0;
      memory[0xffff] = 0;
    }
  }

  get halted() { return this.cpu.regs.halted !== 0; }
  get tStates() { return this.hal.tStateCount; }

  // One BDOS console call, before the ret at address 5 runs.
  bdos() {
    const r = this.cpu.regs;
    const fn = r.bc & 0xff;
    if (fn === 2) {
      this.output += String.fromCharCode(r.de & 0xff);
    } else if (fn === 9) {
      for (let a = r.de, n = 0; this.memory[a] !== 0x24 && n < 65536; a = (a + 1) & 0xffff, n++)
        this.output += String.fromCharCode(this.memory[a]);
    }
  }

  step() {
    if (this.halted) return false;
    if (this.cpm && this.cpu.regs.pc === BDOS) this.bdos();
    this.cpu.step();
    this.steps++;
    return true;
  }

  // Runs until halt, a breakpoint (breaks[pc] !== 0, not the first
  // instruction) or `bound` steps. Returns the reason it stopped.
  run(bound, breaks) {
    const cpu = this.cpu;
    const regs = cpu.regs;
    const cpm = this.cpm;
    let n = 0;
    let reason = 'the bound of steps';
    while (n < bound) {
      if (regs.halted !== 0) { reason = 'halt'; break; }
      const pc = regs.pc;
      if (n > 0 && breaks !== null && breaks[pc] !== 0) { reason = 'a breakpoint'; break; }
      if (cpm && pc === BDOS) this.bdos();
      cpu.step();
      n++;
    }
    if (n === bound && regs.halted !== 0) reason = 'halt';
    this.steps += n;
    this.stopReason = reason;
    return reason;
  }

  registers() {
    const r = this.cpu.regs;
    return {
      af: r.af, bc: r.bc, de: r.de, hl: r.hl, ix: r.ix, iy: r.iy, sp: r.sp, pc: r.pc,
      "af'": r.afPrime, "bc'": r.bcPrime, "de'": r.dePrime, "hl'": r.hlPrime,
      i: r.i, r: (r.r & 0x7f) | (r.r7 & 0x80),
    };
  }

  flags() {
    const f = this.cpu.regs.af & 0xff;
    return { S: (f >> 7) & 1, Z: (f >> 6) & 1, H: (f >> 4) & 1, 'P/V': (f >> 2) & 1, N: (f >> 1) & 1, C: f & 1 };
  }
}
