-- Score read as the ranking board sends it. READ_LIST picks the list.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "dataRead=" .. (os.getenv("READ_LIST") or "readBest")
