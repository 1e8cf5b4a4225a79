/*
 * Application: the widget demo. Paints the desktop, shows one modal dialog with 19 widgets of
 * nine kinds, fills them with sample content and returns 0 (confirmed) or 1 (cancelled).
 *
 * Texts are GBK bytes; the Chinese ones are written as escapes so that the source stays ASCII.
 */
#include "OsServices.h"

/* Flags and values handed to the toolkit as they stand. */
#define FRAMEWIN_FLAGS 0x10
#define TEXT_ALIGN_RIGHT 1
#define EDIT_ALIGN_LEFT 0
#define LISTVIEW_ALIGN 2
#define SCROLLBAR_FLAGS 8
#define CAPTION_FONT_SIZE 24
#define NUMBER_FONT_SIZE 12
/* Shown twice by _InitDialog: as 1234 in the hex field and as 1001000110100 in the binary one. */
#define SAMPLE_NUMBER 0x1234u

/* Each row gives create function, name, Id, x, y, width, height, flags, Para and extra bytes. The
   frame window comes first and the other rows are its children. _InitDialog and _cbCallback find
   widgets by Id alone, so a row may change its place or size but must keep its Id; texts that are
   never looked up share Id 0. */
static const GUI_WIDGET_CREATE_INFO _aDialogCreate[] = {
    { FRAMEWIN_CreateIndirect, "Dialog", 0, 0, 5, 240, 300, FRAMEWIN_FLAGS, 0, 0 },
    { BUTTON_CreateIndirect, "OK", GUI_ID_OK, 100, 5, 60, 20, 0, 0, 0 },
    { BUTTON_CreateIndirect, "Cancel", GUI_ID_CANCEL, 100, 30, 60, 20, 0, 0, 0 },
    { TEXT_CreateIndirect, "LText", 0, 10, 55, 48, 15, 0, 0, 0 },
    { TEXT_CreateIndirect, "RText", 0, 10, 80, 48, 15, TEXT_ALIGN_RIGHT, 0, 0 },
    { EDIT_CreateIndirect, 0, GUI_ID_EDIT0, 60, 55, 100, 15, 0, 50, 0 },
    { EDIT_CreateIndirect, 0, GUI_ID_EDIT1, 60, 80, 100, 15, 0, 50, 0 },
    { TEXT_CreateIndirect, "Hex", 0, 10, 100, 48, 15, TEXT_ALIGN_RIGHT, 0, 0 },
    { EDIT_CreateIndirect, 0, GUI_ID_EDIT2, 60, 100, 100, 15, 0, 6, 0 },
    { TEXT_CreateIndirect, "Bin", 0, 10, 120, 48, 15, TEXT_ALIGN_RIGHT, 0, 0 },
    { EDIT_CreateIndirect, 0, GUI_ID_EDIT3, 60, 120, 100, 15, 0, 0, 0 },
    { LISTBOX_CreateIndirect, 0, GUI_ID_LISTBOX0, 10, 10, 60, 40, 0, 0, 0 },
    { CHECKBOX_CreateIndirect, 0, GUI_ID_CHECK0, 10, 140, 0, 0, 0, 0, 0 },
    { CHECKBOX_CreateIndirect, 0, GUI_ID_CHECK1, 30, 140, 0, 0, 0, 0, 0 },
    { SLIDER_CreateIndirect, 0, GUI_ID_SLIDER0, 60, 140, 160, 20, 0, 0, 0 },
    { SLIDER_CreateIndirect, 0, GUI_ID_SLIDER1, 10, 170, 210, 30, 0, 0, 0 },
    { DROPDOWN_CreateIndirect, 0, GUI_ID_DROPDOWN0, 170, 10, 60, 60, 0, 3, 0 },
    { DROPDOWN_CreateIndirect, 0, GUI_ID_DROPDOWN1, 170, 60, 60, 60, 0, 3, 0 },
    { LISTVIEW_CreateIndirect, 0, GUI_ID_LISTVIEW0, 0, 210, 240, 60, 0, 3, 0 },
};

/* The closing 0 marks the end of the list: LISTBOX_SetText is given no count. */
static const GUI_ConstString _apListBox[] = { "English",  "Deutsch",  "Francais",
                                              "Japanese", "Italiano", 0 };

/* One list-view row: "20 fen", "100 yuan", "2000". */
static const GUI_ConstString _apListView[] = { "20\xB7\xD6", "100\xD4\xAA", "2000", 0 };

/* Column titles: "time", "money", "cost". */
#define TITLE_TIME "\xCA\xB1\xBC\xE4"
#define TITLE_MONEY "\xBD\xF0\xC7\xAE"
#define TITLE_COST "\xB3\xC9\xB1\xBE"

/* Callback of the desktop window, behind the dialog. It handles painting alone and leaves the
   other messages to the toolkit's default handling. */
static void _cbBkWindow(WM_MESSAGE *pMsg) {
    switch (pMsg->MsgId) {
    case WM_PAINT:
        /* The background colour has to be set before GUI_Clear, which fills the window with the
           current one. */
        GUI_SetBkColor(GUI_RED);
        GUI_Clear();
        GUI_SetColor(GUI_WHITE);
        GUI_SetFont(GUI_GetFontAddress(CAPTION_FONT_SIZE));
        GUI_DispStringHCenterAt("DIALOG_All - Sample", 160, 5);
        break;
    default: WM_DefaultProc(pMsg);
    }
}

/* Fills the widgets; runs once, when the dialog is created. */
static void _InitDialog(WM_HWIN hWin) {
    /* The children already exist when WM_INIT_DIALOG arrives, so their handles can be fetched here
       by Id. */
    WM_HWIN hEdit0 = WM_GetDialogItem(hWin, GUI_ID_EDIT0);
    WM_HWIN hEdit1 = WM_GetDialogItem(hWin, GUI_ID_EDIT1);
    WM_HWIN hEdit2 = WM_GetDialogItem(hWin, GUI_ID_EDIT2);
    WM_HWIN hEdit3 = WM_GetDialogItem(hWin, GUI_ID_EDIT3);
    WM_HWIN hListBox = WM_GetDialogItem(hWin, GUI_ID_LISTBOX0);
    WM_HWIN hDropd0 = WM_GetDialogItem(hWin, GUI_ID_DROPDOWN0);
    WM_HWIN hDropd1 = WM_GetDialogItem(hWin, GUI_ID_DROPDOWN1);
    WM_HWIN hView = WM_GetDialogItem(hWin, GUI_ID_LISTVIEW0);

    EDIT_SetText(hEdit0, "EDIT widget 0");
    EDIT_SetText(hEdit1, "EDIT widget 1");
    EDIT_SetTextAlign(hEdit1, EDIT_ALIGN_LEFT);

    /* Arguments are value, minimum and maximum. 0xFFFFFF allows six hex digits; the binary field
       below stops at 0xFFFF, which is 16 binary digits. */
    EDIT_SetHexMode(hEdit2, SAMPLE_NUMBER, 0, 0xFFFFFF);
    EDIT_SetFont(hEdit2, GUI_GetFontAddress(NUMBER_FONT_SIZE));
    EDIT_SetBinMode(hEdit3, SAMPLE_NUMBER, 0, 0xFFFF);
    EDIT_SetFont(hEdit3, GUI_GetFontAddress(NUMBER_FONT_SIZE));

    LISTBOX_SetText(hListBox, _apListBox);

    /* Both boxes end up ticked, but the second is disabled, so the user can change only the first. */
    WM_DisableWindow(WM_GetDialogItem(hWin, GUI_ID_CHECK1));
    CHECKBOX_SetState(WM_GetDialogItem(hWin, GUI_ID_CHECK0), 1);
    CHECKBOX_SetState(WM_GetDialogItem(hWin, GUI_ID_CHECK1), 1);

    SLIDER_SetWidth(WM_GetDialogItem(hWin, GUI_ID_SLIDER0), 5);
    SLIDER_SetValue(WM_GetDialogItem(hWin, GUI_ID_SLIDER1), 50);

    /* The scroll bar is attached to the list box itself, so it needs no row in the dialog table. */
    SCROLLBAR_CreateAttached(hListBox, SCROLLBAR_FLAGS);

    DROPDOWN_AddString(hDropd0, "Item 0");
    DROPDOWN_AddString(hDropd0, "Item 1");
    DROPDOWN_AddString(hDropd0, "Item 2");
    DROPDOWN_AddString(hDropd1, "Item 0");
    DROPDOWN_AddString(hDropd1, "Item 1");
    DROPDOWN_AddString(hDropd1, "Item 2");
    DROPDOWN_AddString(hDropd1, "Item 3");
    DROPDOWN_AddString(hDropd1, "Item 4");

    /* The columns are made before the row, so that each of its three texts has a column to go to.
       Their widths add up to 40 + 80 + 80 = 200 of the view's 240. */
    LISTVIEW_AddColumn(hView, 40, TITLE_TIME, LISTVIEW_ALIGN);
    LISTVIEW_AddColumn(hView, 80, TITLE_MONEY, LISTVIEW_ALIGN);
    LISTVIEW_AddColumn(hView, 80, TITLE_COST, LISTVIEW_ALIGN);
    LISTVIEW_AddRow(hView, _apListView);
}

/* Callback of the dialog. Enter or a released OK button ends it with 0, Escape or a released
   Cancel button with 1; that number becomes the result of GUI_ExecDialogBox in main. */
static void _cbCallback(WM_MESSAGE *pMsg) {
    WM_HWIN hWin = pMsg->hWin;
    switch (pMsg->MsgId) {
    case WM_INIT_DIALOG: _InitDialog(hWin); break;
    case WM_KEY: {
        /* Press and release alike end the dialog: PressedCnt is not looked at. */
        const WM_KEY_INFO *pInfo = (const WM_KEY_INFO *)pMsg->Data.p;
        /* Other keys are dropped here: the break below leaves the outer switch without a call to
           WM_DefaultProc. */
        switch (pInfo->Key) {
        case GUI_KEY_ESCAPE: GUI_EndDialog(hWin, 1); break;
        case GUI_KEY_ENTER: GUI_EndDialog(hWin, 0); break;
        }
        break;
    }
    /* A child widget reports to its parent: hWinSrc is the child, and Data.v holds the
       notification code, where WM_KEY uses Data.p instead. */
    case WM_NOTIFY_PARENT: {
        int Id = WM_GetId(pMsg->hWinSrc);
        int NCode = pMsg->Data.v;
        /* Acting on the release means that pressing a button does not yet close the dialog. Other
           notifications, and releases of other widgets, are ignored. */
        if (NCode == WM_NOTIFICATION_RELEASED) {
            if (Id == GUI_ID_OK) {
                GUI_EndDialog(hWin, 0);
            } else if (Id == GUI_ID_CANCEL) {
                GUI_EndDialog(hWin, 1);
            }
        }
        break;
    }
    default: WM_DefaultProc(pMsg);
    }
}

/* The desktop callback is set first because GUI_ExecDialogBox returns only after GUI_EndDialog.
   Its result is passed on as the program's exit value. */
int main(void) {
    WM_SetCallback(WM_GetDesktopWindow(), _cbBkWindow);
    return GUI_ExecDialogBox(_aDialogCreate, GUI_COUNTOF(_aDialogCreate), _cbCallback, 0, 0, 0);
}
