/*
 * The terminal OS services that the widget demo uses, with the GUI toolkit's types and values.
 *
 * Each function below is a service veneer (ServiceVeneers.s, generated): calling it enters the
 * service's slot of the OS API slot table, so these are declarations only.
 */
#ifndef WIDGETDEMO_OS_SERVICES_H
#define WIDGETDEMO_OS_SERVICES_H

#include <stdint.h>

#define GUI_COUNTOF(array) ((int)(sizeof(array) / sizeof((array)[0])))

typedef int32_t WM_HWIN;
typedef uint32_t GUI_COLOR;
typedef const char *GUI_ConstString;

/* Fonts are the toolkit's own records; the application only passes their addresses on. */
typedef struct GUI_FONT GUI_FONT;

/* The message record handed to every window callback. */
typedef struct WM_MESSAGE {
    int32_t MsgId;
    WM_HWIN hWin;
    WM_HWIN hWinSrc;
    union {
        const void *p;
        int32_t v;
    } Data;
} WM_MESSAGE;

typedef struct WM_KEY_INFO {
    int32_t Key;
    int32_t PressedCnt;
} WM_KEY_INFO;

typedef void WM_CALLBACK(WM_MESSAGE *pMsg);

struct GUI_WIDGET_CREATE_INFO;
typedef WM_HWIN GUI_CREATE_FUNCTION(const struct GUI_WIDGET_CREATE_INFO *pCreateInfo,
                                    WM_HWIN hParent, int x0, int y0, WM_CALLBACK *cb);

/* One row of a dialog table: 28 bytes. */
typedef struct GUI_WIDGET_CREATE_INFO {
    GUI_CREATE_FUNCTION *pfCreateIndirect;
    const char *pName;
    int16_t Id;
    int16_t x0;
    int16_t y0;
    int16_t xSize;
    int16_t ySize;
    uint16_t Flags;
    int32_t Para;
    uint32_t NumExtraBytes;
} GUI_WIDGET_CREATE_INFO;

_Static_assert(sizeof(GUI_WIDGET_CREATE_INFO) == 28, "dialog table rows are 28 bytes");

/* Messages and notifications. */
#define WM_KEY 14
#define WM_PAINT 0x000F
#define WM_INIT_DIALOG 29
#define WM_NOTIFY_PARENT 38
#define WM_NOTIFICATION_RELEASED 2

/* Keys. */
#define GUI_KEY_ENTER 13
#define GUI_KEY_ESCAPE 27

/* Colours, 0x00BBGGRR. */
#define GUI_RED 0x000000FFu
#define GUI_WHITE 0x00FFFFFFu

/* Widget identifiers. */
#define GUI_ID_OK 1
#define GUI_ID_CANCEL 2
#define GUI_ID_EDIT0 0x100
#define GUI_ID_EDIT1 0x101
#define GUI_ID_EDIT2 0x102
#define GUI_ID_EDIT3 0x103
#define GUI_ID_LISTBOX0 0x110
#define GUI_ID_CHECK0 0x120
#define GUI_ID_CHECK1 0x121
#define GUI_ID_SLIDER0 0x130
#define GUI_ID_SLIDER1 0x131
#define GUI_ID_DROPDOWN0 0x180
#define GUI_ID_DROPDOWN1 0x181
#define GUI_ID_LISTVIEW0 0x200

/* Window manager. */
void WM_DefaultProc(WM_MESSAGE *pMsg);
void WM_DisableWindow(WM_HWIN hWin);
WM_HWIN WM_GetDesktopWindow(void);
WM_HWIN WM_GetDialogItem(WM_HWIN hWin, int Id);
WM_CALLBACK *WM_SetCallback(WM_HWIN hWin, WM_CALLBACK *cb);
int WM_GetId(WM_HWIN hWin);

/* Dialogs. */
int GUI_ExecDialogBox(const GUI_WIDGET_CREATE_INFO *paWidget, int NumWidgets, WM_CALLBACK *cb,
                      WM_HWIN hParent, int x0, int y0);
void GUI_EndDialog(WM_HWIN hWin, int r);

/* Drawing. */
GUI_COLOR GUI_SetBkColor(GUI_COLOR color);
GUI_COLOR GUI_SetColor(GUI_COLOR color);
void GUI_Clear(void);
const GUI_FONT *GUI_GetFontAddress(int size);
const GUI_FONT *GUI_SetFont(const GUI_FONT *pFont);
void GUI_DispStringHCenterAt(const char *s, int x, int y);

/* Widgets. The create services are called by the toolkit, from the dialog table. */
GUI_CREATE_FUNCTION BUTTON_CreateIndirect;
GUI_CREATE_FUNCTION CHECKBOX_CreateIndirect;
GUI_CREATE_FUNCTION DROPDOWN_CreateIndirect;
GUI_CREATE_FUNCTION EDIT_CreateIndirect;
GUI_CREATE_FUNCTION FRAMEWIN_CreateIndirect;
GUI_CREATE_FUNCTION LISTBOX_CreateIndirect;
GUI_CREATE_FUNCTION LISTVIEW_CreateIndirect;
GUI_CREATE_FUNCTION SLIDER_CreateIndirect;
GUI_CREATE_FUNCTION TEXT_CreateIndirect;

void CHECKBOX_SetState(WM_HWIN hObj, unsigned State);
void DROPDOWN_AddString(WM_HWIN hObj, const char *s);
void EDIT_SetText(WM_HWIN hObj, const char *s);
void EDIT_SetTextAlign(WM_HWIN hObj, int Align);
void EDIT_SetHexMode(WM_HWIN hObj, uint32_t Value, uint32_t Min, uint32_t Max);
void EDIT_SetBinMode(WM_HWIN hObj, uint32_t Value, uint32_t Min, uint32_t Max);
void EDIT_SetFont(WM_HWIN hObj, const GUI_FONT *pFont);
void LISTBOX_SetText(WM_HWIN hObj, const GUI_ConstString *ppText);
void LISTVIEW_AddColumn(WM_HWIN hObj, int Width, const char *s, unsigned Align);
void LISTVIEW_AddRow(WM_HWIN hObj, const GUI_ConstString *ppText);
WM_HWIN SCROLLBAR_CreateAttached(WM_HWIN hParent, int SpecialFlags);
void SLIDER_SetValue(WM_HWIN hObj, int v);
void SLIDER_SetWidth(WM_HWIN hObj, int Width);

/* System. */
void SystemReset(void) __attribute__((noreturn));

#endif
