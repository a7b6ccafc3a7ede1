/* Click the target on Windows: one window and its message loop. The
 * library's mouse and keyboard hooks are installed by KVVOvoraInit on this
 * thread and run inside its GetMessage, so the game calls the library from
 * this thread only. */
#include <windows.h>

#include "game.h"

static Game game;

/* Paints the whole window from the game's state without changing it. Cell sizes come from integer
   division: on level 0, 400 / 3 gives 133 pixels, and the one pixel left over at the right and
   bottom stays white. */
static void draw(HWND window, HDC dc) {
  RECT client, cell;
  HBRUSH target = CreateSolidBrush(RGB(220, 40, 40));
  HBRUSH empty = CreateSolidBrush(RGB(230, 230, 230));
  int cells = game_cells_per_row(&game), size = FIELD_SIZE / cells, i;
  char line[64];

  GetClientRect(window, &client);
  FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 8, 12, game.status, lstrlenA(game.status));
  if (game.phase == PHASE_PLAYING) {
    for (i = 0; i < cells * cells; ++i) {
      /* Cells are numbered row by row, as game_click numbers them. Cell 4 of a 3x3 grid starts at
         x = 1 * 133 + 2 = 135 and y = 40 + 133 + 2 = 175; cutting 2 pixels off each side leaves a
         gap of 4 between neighbours. */
      cell.left = (i % cells) * size + 2;
      cell.top = STATUS_HEIGHT + (i / cells) * size + 2;
      cell.right = cell.left + size - 4;
      cell.bottom = cell.top + size - 4;
      FillRect(dc, &cell, i == game.target ? target : empty);
    }
  } else {
    for (i = 0; game_score_line(&game, i, line, sizeof line); ++i) {
      TextOutA(dc, 40, STATUS_HEIGHT + 10 + 24 * i, line, lstrlenA(line));
    }
  }
  /* Each paint creates its own two brushes, so each must free them or GDI handles pile up; the
     stock brush needs no deletion. */
  DeleteObject(target);
  DeleteObject(empty);
}

/* The status line is the window's title too. */
static void refresh(HWND window) {
  char title[128];
  /* wsprintfA is given no buffer size: the prefix takes 19 characters and status at most 95, so
     with the terminator 115 of the 128 bytes are used. */
  wsprintfA(title, "Click the target - %s", game.status);
  SetWindowTextA(window, title);
  InvalidateRect(window, NULL, FALSE);
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message,
                                         WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONUP: /* the hook has counted the click by now */
      game_click(&game, (short)LOWORD(lParam), (short)HIWORD(lParam));
      refresh(window);
      return 0;
    case WM_KEYDOWN:
      /* F2 produces no WM_CHAR, so it is caught here; keys with a character wait for WM_CHAR, or
         they would reach the game twice. */
      if (wParam == VK_F2) {
        game_key(&game, KEY_NEW_GAME);
        refresh(window);
      }
      return 0;
    case WM_CHAR:
      /* Backspace, Enter and Escape arrive as 8, 13 and 27, the KEY_ values. Escape quits except
         while a name is being typed. */
      if (!game_key(&game, (int)wParam)) {
        DestroyWindow(window);
      } else {
        refresh(window);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      draw(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command,
                   int show) {
  WNDCLASSA window_class = {0};
  RECT frame = {0, 0, FIELD_SIZE, STATUS_HEIGHT + FIELD_SIZE};
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  HWND window;
  MSG message;
  (void)previous;
  (void)command;

  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(NULL, IDC_ARROW);
  window_class.lpszClassName = "ClickTarget";
  RegisterClassA(&window_class);
  /* Grows the frame so that the client area, not the outer window, measures 400 by 440. */
  AdjustWindowRect(&frame, style, FALSE);
  window = CreateWindowA("ClickTarget", "Click the target", style,
                         CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                         frame.bottom - frame.top, NULL, NULL, instance, NULL);
  if (window == NULL) return 1;

  game_start(&game, GetTickCount());
  refresh(window);
  ShowWindow(window, show);

  /* GetMessageA returns 0 for WM_QUIT and -1 on an error; both end the loop and lead to
     game_finish, which writes the table. */
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  game_finish(&game);
  return 0;
}
