/* Click the target on Linux: one X11 window and its event loop. Linux has
 * no input hooks, so the loop hands every pointer and key event to the
 * library (KVVOvoraMouseEventAdd, KVVOvoraKeyDownAdd) before the game sees
 * it; all calls come from this thread. */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "game.h"
#include "ruvoreviv.h"

static Game game;

static void draw(Display* display, Window window, GC gc) {
  /* Pixel values laid out as 0xRRGGBB: 0xDC2828 is red 220, green 40, blue 40. */
  unsigned long target = 0xDC2828, empty = 0xE6E6E6;
  int cells = game_cells_per_row(&game), size = FIELD_SIZE / cells, i;
  char line[64];

  XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
  XFillRectangle(display, window, gc, 0, 0, FIELD_SIZE,
                 STATUS_HEIGHT + FIELD_SIZE);
  XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
  /* The y given to XDrawString is the text's baseline, not its top, so the 24 here and the 26
     below leave room for the letters above it. */
  XDrawString(display, window, gc, 8, 24, game.status,
              (int)strlen(game.status));
  /* The phase is part of both loop conditions, so either the grid or the score list is drawn,
     never both. */
  for (i = 0; game.phase == PHASE_PLAYING && i < cells * cells; ++i) {
    XSetForeground(display, gc, i == game.target ? target : empty);
    XFillRectangle(display, window, gc, (i % cells) * size + 2,
                   STATUS_HEIGHT + (i / cells) * size + 2, (unsigned)size - 4,
                   (unsigned)size - 4);
  }
  for (i = 0; game.phase != PHASE_PLAYING &&
              game_score_line(&game, i, line, sizeof line);
       ++i) {
    XDrawString(display, window, gc, 40, STATUS_HEIGHT + 26 + 24 * i, line,
                (int)strlen(line));
  }
}

/* The status line is the window's title too. */
static void refresh(Display* display, Window window) {
  char title[128];
  snprintf(title, sizeof title, "Click the target - %s", game.status);
  XStoreName(display, window, title);
  /* A width and height of 0 reach to the window's edges, and True asks for an Expose event.
     Drawing therefore happens only in the event loop's Expose case, after the state has changed. */
  XClearArea(display, window, 0, 0, 0, 0, True);
}

/* A key press of a key already held is the keyboard's auto-repeat. */
static bool held[256];

/* Turns a key press into what game_key expects. Named keys are tested by symbol first; anything
   else counts only if it yields exactly one byte. Shift, the arrows and the like give -1, which
   the caller drops. */
static int key_of(XKeyEvent* event) {
  char text[8];
  KeySym symbol;
  int length = XLookupString(event, text, sizeof text, &symbol, NULL);
  if (symbol == XK_F2) return KEY_NEW_GAME;
  if (symbol == XK_Return || symbol == XK_KP_Enter) return KEY_ENTER;
  if (symbol == XK_BackSpace) return KEY_BACKSPACE;
  if (symbol == XK_Escape) return KEY_ESCAPE;
  return length == 1 ? (unsigned char)text[0] : -1;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  Window window;
  Atom close_request;
  GC gc;
  int playing = 1;
  if (display == NULL) {
    fprintf(stderr, "click-target: no X display\n");
    return 1;
  }
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                               FIELD_SIZE, STATUS_HEIGHT + FIELD_SIZE, 0, 0,
                               WhitePixel(display, DefaultScreen(display)));
  XSelectInput(display, window,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask);
  close_request = XInternAtom(display, "WM_DELETE_WINDOW", False);
  /* Without this protocol the window manager would cut the connection when the player closes the
     window, and the program would end before game_finish writes the table. With it, closing
     arrives as a ClientMessage. */
  XSetWMProtocols(display, window, &close_request, 1);
  /* Held keys then repeat as presses without releases in between. */
  XkbSetDetectableAutoRepeat(display, True, NULL);
  gc = XCreateGC(display, window, 0, NULL);

  game_start(&game, (uint32_t)time(NULL));
  refresh(display, window);
  XMapWindow(display, window);

  while (playing) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case Expose:
        /* Several exposed areas come as a series of events whose count falls to 0; since draw
           repaints everything, only the last one needs it. */
        if (event.xexpose.count == 0) draw(display, window, gc);
        break;
      case MotionNotify:
        KVVOvoraMouseEventAdd(event.xmotion.x_root, event.xmotion.y_root,
                              false);
        break;
      case ButtonPress:
        KVVOvoraMouseEventAdd(event.xbutton.x_root, event.xbutton.y_root,
                              false);
        break;
      case ButtonRelease: /* buttons 4 to 7 are the wheel's */
        /* The library gets root coordinates, which are relative to the screen, while game_click
           below gets window coordinates. The library comes first because game_click may end the
           game, and the click that ends it must be counted by then. */
        KVVOvoraMouseEventAdd(event.xbutton.x_root, event.xbutton.y_root,
                              event.xbutton.button <= Button3);
        if (event.xbutton.button == Button1) {
          game_click(&game, event.xbutton.x, event.xbutton.y);
          refresh(display, window);
        }
        break;
      case KeyPress: {
        int key;
        /* The old value of held tells a first press (false) from a repeat (true), so it must be
           read before the next line sets it. The library hears of every press, even of keys that
           key_of then drops. */
        KVVOvoraKeyDownAdd(held[event.xkey.keycode]);
        held[event.xkey.keycode] = true;
        key = key_of(&event.xkey);
        if (key < 0) break;
        playing = game_key(&game, key);
        refresh(display, window);
        break;
      }
      case KeyRelease:
        held[event.xkey.keycode] = false;
        break;
      case ClientMessage:
        if ((Atom)event.xclient.data.l[0] == close_request) playing = 0;
        break;
    }
  }
  game_finish(&game);
  XCloseDisplay(display);
  return 0;
}
