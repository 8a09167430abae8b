// The front end's input as the desktop's: the mouse (relative moves, both
// buttons), the pointer (absolute, a touch screen's finger or the mouse
// over the picture) and the keyboard, all going into the one input queue
// every host feeds.
//
// The picture stands for a 640 x 480 surface (the 4:3 screen at one point
// per column); a relative move walks a place on it, the pointer's place
// lands on it, and the queue maps places on it to screen pixels.
//
// Keys come two ways. The keyboard callback gives typed characters as the
// person's layout makes them, with the named keys (Enter, the arrows, ...)
// by their key codes: it is the keyboard wherever the front end calls it.
// A movie the front end plays holds only the polled state of the keys,
// and no callback comes; until one does, presses of the polled keys are
// typed as a US keyboard types them.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "hosts/common/input_queue.h"
#include "hosts/common/keys.h"
#include "hosts/common/layout.h"

namespace retrohost {

constexpr hosts::Size kSurface{hosts::kBaseWidth, hosts::kBaseHeight};

// The front end's key codes that are polled lie below this: up to and
// including the left Shift, the last of the keys a PC keyboard types with.
constexpr unsigned kPolledKeys = 305;

// One frame's reading of the front end's devices.
struct FrameInput {
  int mouseDx = 0, mouseDy = 0;
  bool mouseLeft = false, mouseRight = false;
  int pointerX = 0, pointerY = 0;  // -0x7FFF..0x7FFF over the picture; -0x8000 off it
  bool pointerPressed = false;
  std::bitset<kPolledKeys> keys;   // held, by key code
};

// What the core remembers of the devices from frame to frame.
struct Devices {
  hosts::Point place{kSurface.w / 2, kSurface.h / 2};  // where the pointer is on the surface
  int pointerX = 0, pointerY = 0;  // the pointer as last read
  int buttons = 0;                 // the buttons as last queued
  std::bitset<kPolledKeys> keys;   // the polled keys as last read
  bool callbackKeys = false;       // the keyboard callback has been called
};

// Queues what changed since the last frame: a move (the pointer's new place
// where it moved, else the mouse's), the buttons, and presses of polled keys
// while no callback has come.
void QueueFrame(hosts::InputQueue& queue, Devices& devices, const FrameInput& input);

// A key the keyboard callback reports; RETROK and RETROKMOD values.
void QueueCallbackKey(hosts::InputQueue& queue, Devices& devices, bool down, unsigned keycode, uint32_t character,
                      uint16_t modifiers);

// The PC key a polled key code types, US layout, with or without Shift.
std::optional<hosts::PcKey> PolledKey(unsigned keycode, bool shift);

}  // namespace retrohost
