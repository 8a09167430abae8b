Lines without the command word are notes and do nothing
CREATEWINDOW 360 40 260 70 /c14Yellow/c15and/uunderlined/u
CREATEWINDOW 360 120 260 70 Red:/c12ALERT!
CREATEWINDOW 360 200 260 70 A//B//C
