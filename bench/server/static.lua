-- The same list body fetched from nginx as a static file.
wrk.method = "GET"
