<?php
// The front controller: the page of the path asked for, in the default theme.
require_once './includes/bootstrap.inc';
vantor_bootstrap(VANTOR_BOOTSTRAP_FULL);
print menu_execute_active_handler();
