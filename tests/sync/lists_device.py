#!/usr/bin/python3
"""A second device that works on one list of several, by the list's address (python3-caldav).

lists_device.py URL USER PASSWORD COMMAND [ARGS]
  make ID NAME COMPONENT...   a new calendar at ID/ in the calendar home, taking COMPONENTs
  remove ID                   delete the calendar at ID/ with everything in it
  add ID UID SUMMARY          a new VTODO in it
  list ID                     the summaries of its VTODOs, one a line
  names                       the display names of every calendar, one a line
"""
import sys

import caldav


def main():
    url, user, password, command, *args = sys.argv[1:]
    client = caldav.DAVClient(url, username=user, password=password, timeout=20)
    principal = client.principal()
    if command == "names":
        for calendar in principal.calendars():
            print(calendar.get_display_name())
        return
    if command == "make":
        cal_id, name, *components = args
        principal.make_calendar(name=name, cal_id=cal_id,
                                supported_calendar_component_set=components)
        return
    calendar = principal.calendar(cal_id=args[0])
    if command == "remove":
        calendar.delete()
    elif command == "add":
        uid, summary = args[1:]
        calendar.save_todo(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//second device//EN\r\nBEGIN:VTODO\r\n"
            f"UID:{uid}\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:{summary}\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n")
    elif command == "list":
        for todo in calendar.todos(include_completed=True):
            print(str(todo.icalendar_component.get("SUMMARY")))
    else:
        sys.exit("unknown command " + command)


main()
