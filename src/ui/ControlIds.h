#pragma once
// Stable control IDs of every window of the run. UI automation, screen readers and the end-to-end
// tests rely on them, so an ID never changes meaning. The hundreds digit names the window.
// IDOK (1) and IDCANCEL (2) are never used for controls: Enter and Esc are routed by each form.

// frmLanSel
enum : int {
    IDC_LANSEL_FRAME = 101,   // Label2
    IDC_LANSEL_USENGL = 110,
    IDC_LANSEL_FRANCAIS = 111,
    IDC_LANSEL_GERMAN = 112,
    IDC_LANSEL_UKENGL = 113,
    IDC_LANSEL_RUSSIAN = 114,
    IDC_LANSEL_IMAGE0 = 120,  // Image(0)..Image(4): 120..124
};

// frmWelcome
enum : int {
    IDC_WELCOME_IMG = 201,
    IDC_WELCOME_LBLWELCOME = 202,
    IDC_WELCOME_LBLRUNNING = 203,
    IDC_WELCOME_OK = 210,
    IDC_WELCOME_EXIT = 211,
};

// frmBegin
enum : int {
    IDC_BEGIN_LBLBEGIN = 301,
    IDC_BEGIN_INSTALL = 302,     // cmdInstall, picture button
    IDC_BEGIN_LBLINSTALLMSG = 303,
    IDC_BEGIN_CHECK1 = 304,      // backup option
    IDC_BEGIN_FRADIR = 305,
    IDC_BEGIN_LBLDESTDIR = 306,
    IDC_BEGIN_CHDIR = 307,
    IDC_BEGIN_EXIT = 308,
};

// frmMessage
enum : int {
    IDC_MSG_IMG = 401,
    IDC_MSG_LBL = 402,
};

// frmPath
enum : int {
    IDC_PATH_LBLPROMPT = 501,
    IDC_PATH_LBLPATH = 502,
    IDC_PATH_TXTPATH = 503,
    IDC_PATH_LBLDIRS = 504,
    IDC_PATH_DIRS = 505,
    IDC_PATH_OK = 506,
    IDC_PATH_CANCEL = 507,
    IDC_PATH_FILES = 508,
    IDC_PATH_LBLDRIVES = 509,
    IDC_PATH_DRIVES = 510,
};

// frmDskSpace (row labels: base + row index, rows 1..n)
enum : int {
    IDC_DSK_LBLNOSPACE = 601,
    IDC_DSK_LBLDISKH = 602,
    IDC_DSK_LBLREQH = 603,
    IDC_DSK_LBLAVAILH = 604,
    IDC_DSK_LBLNEEDH = 605,
    IDC_DSK_CHGDRV = 610,
    IDC_DSK_INSTALL = 611,
    IDC_DSK_EXIT = 612,
    IDC_DSK_ROW_DISK = 620,   // lblDisk(i)  = 620 + i
    IDC_DSK_ROW_REQ = 640,    // lblReq(i)   = 640 + i
    IDC_DSK_ROW_AVAIL = 660,  // lblAvail(i) = 660 + i
    IDC_DSK_ROW_NEED = 680,   // lblNeed(i)  = 680 + i
};

// frmCopy
enum : int {
    IDC_COPY_LBLCOPY = 701,
    IDC_COPY_LBLDESTFILE = 702,
    IDC_COPY_PICSTATUS = 703,
    IDC_COPY_EXIT = 704,
};

// FormEULA
enum : int {
    IDC_EULA_TEXT = 801,
    IDC_EULA_DENY = 802,     // Command1
    IDC_EULA_ACCEPT = 803,   // Command2
};

// frmFilFind
enum : int {
    IDC_FIND_LABEL1 = 901,
    IDC_FIND_CANCEL = 902,   // cancelBtn
    IDC_FIND_LABEL3 = 903,
    IDC_FIND_TEXT2 = 904,
    IDC_FIND_STOP = 905,     // StopBtn (accept)
    IDC_FIND_LABEL2 = 906,
    IDC_FIND_WEITER = 907,   // WeiterBtn (next)
};

// frmResult (the tenth window: its IDs are counted in the thousands)
enum : int {
    IDC_RESULT_IMG = 1001,
    IDC_RESULT_LBLTEXT = 1002,
    IDC_RESULT_LIST = 1003,
    IDC_RESULT_LBLAFTER = 1004,
    IDC_RESULT_OK = 1005,
};
